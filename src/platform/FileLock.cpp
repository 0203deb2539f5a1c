#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "common/Error.h"
#include "common/Utf.h"
#include "platform/RetryOnInterrupt.h"
#include "platform/SystemErrorText.h"

namespace fotomanta {

std::optional<FileLock> FileLock::TryTake(const std::string& path) {
    // Close-on-exec: a program started while the lock is held must not hold it on.
    FileDescriptor fd(RetryOnInterrupt(
        [&] { return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600); }));
    if (fd.Get() < 0)
        throw Error(u"The lock file " + Utf8ToUtf16(path) + u" cannot be opened: " + SystemErrorText(errno));
    if (RetryOnInterrupt([&] { return ::flock(fd.Get(), LOCK_EX | LOCK_NB); }) != 0) {
        if (errno == EWOULDBLOCK)
            return std::nullopt;
        throw Error(u"The lock file " + Utf8ToUtf16(path) + u" cannot be locked: " + SystemErrorText(errno));
    }
    return FileLock(std::move(fd));
}

}  // namespace fotomanta
