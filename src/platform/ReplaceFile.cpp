#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/Utf.h"
#include "platform/FileDescriptor.h"
#include "platform/RetryOnInterrupt.h"
#include "platform/SystemErrorText.h"

namespace fotomanta {
namespace {

// Holds SIGINT and SIGTERM back while it lives; one that came meanwhile is handled as it goes.
class HeldSignals {
public:
    HeldSignals() {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGINT);
        sigaddset(&held, SIGTERM);
        ::pthread_sigmask(SIG_BLOCK, &held, &m_before);
    }
    ~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t m_before{};
};

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = RetryOnInterrupt([&] { return ::write(fd, text.data(), text.size()); });
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::u16string ReplaceFile(std::u16string_view path, std::string_view text) {
    std::string target = Utf16ToUtf8(path);
    // A link stays a link: its file is the one replaced.
    if (char* real = ::realpath(target.c_str(), nullptr); real != nullptr) {
        target = real;
        std::free(real);
    }
    // A device or a pipe cannot be renamed over, and /dev/null must never become a file.
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return u"it is not a regular file";
    const std::size_t slash = target.rfind('/');
    // A hidden name in the same folder, so that the rename never crosses file systems.
    std::string temporary = target.substr(0, slash + 1) + "." +
                            target.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
    const HeldSignals held;
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.Get() < 0)
        return SystemErrorText(errno);
    int failure = 0;
    errno = 0;
    if (!WriteAll(file.Get(), text))
        failure = errno != 0 ? errno : EIO;
    // mkstemp makes a file for its owner alone; the new file keeps the old one's mode.
    const mode_t mode = exists ? (old.st_mode & 07777) : 0644;
    if (failure == 0 && ::fchmod(file.Get(), mode) != 0)
        failure = errno;
    file.Close();
    if (failure == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        failure = errno;
    if (failure == 0)
        return {};
    ::unlink(temporary.c_str());
    return SystemErrorText(failure);
}

}  // namespace fotomanta
