#include "platform/SaveToFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/Error.h"
#include "common/Utf.h"
#include "platform/FileDescriptor.h"
#include "platform/FileFaults.h"
#include "platform/FullPathName.h"
#include "platform/RetryOnInterrupt.h"
#include "platform/SystemErrorText.h"

namespace fotomanta {
namespace {

// Windows' own wording for a file that another program holds; this platform has no such errno.
constexpr std::u16string_view kSharingViolationText =
    u"The process cannot access the file because it is being used by another process.";

std::u16string WithoutTrailingStops(std::u16string text) {
    while (!text.empty() && (text.back() == u'.' || text.back() <= u' '))
        text.pop_back();
    return text;
}

[[noreturn]] void ThrowCreateError(std::u16string_view path, std::u16string systemText) {
    throw Error(u"Cannot create file \"" + FullPathName(path) + u"\". " +
                WithoutTrailingStops(std::move(systemText)));
}

// Opens for writing without emptying the file yet: a file that another program holds stays intact.
FileDescriptor OpenForWriting(const std::string& nativePath) {
    return FileDescriptor(
        RetryOnInterrupt([&] { return ::open(nativePath.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666); }));
}

// The exclusive advisory lock keeps out programs that honour locks, as far as this platform allows.
bool LockExclusively(int fd) {
    return RetryOnInterrupt([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0;
}

bool Truncate(int fd) {
    // A file that is empty already, as every new picture file is, is left alone: ext4 takes a cut to
    // length 0 for a rewrite in place and starts writing the file out at its close, a disk write per
    // picture that the run would wait for.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_size == 0)
        return true;
    return RetryOnInterrupt([&] { return ::ftruncate(fd, 0); }) == 0;
}

// A large picture goes to the file in pieces of this size: the kernel's copy into the page cache
// took far longer for one write of 8 MiB than for the same bytes in 256 KiB pieces (16 pictures of
// 8 MiB: 0.39 s CPU against 0.25 s, median of 15 rounds). The file's bytes are the same.
constexpr std::size_t kWritePiece = 256 * 1024;

// Writes as much of `bytes` as the file takes; a partial write goes on with the rest.
std::size_t WriteAll(int fd, std::span<const std::uint8_t> bytes, std::int64_t limit) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        std::size_t chunk = std::min(bytes.size() - written, kWritePiece);
        if (limit >= 0) {
            const std::int64_t room = limit - static_cast<std::int64_t>(written);
            if (room <= 0)
                break;
            chunk = std::min(chunk, static_cast<std::size_t>(room));
        }
        const ssize_t result = RetryOnInterrupt([&] { return ::write(fd, bytes.data() + written, chunk); });
        if (result <= 0)
            break;
        written += static_cast<std::size_t>(result);
    }
    return written;
}

}  // namespace

void SaveToFile(const ByteBuffer& buffer, std::u16string_view path) {
    const int ordinal = NextSaveOrdinal();
    const FileFaults* faults = ActiveFileFaults();
    if (faults != nullptr && faults->createAt == ordinal) {
        ThrowCreateError(path, SystemErrorText(faults->createErrno));
    }

    const FileDescriptor file = OpenForWriting(Utf16ToUtf8(path));
    if (file.Get() < 0)
        ThrowCreateError(path, SystemErrorText(errno));
    if (!LockExclusively(file.Get())) {
        if (errno == EWOULDBLOCK)
            ThrowCreateError(path, std::u16string(kSharingViolationText));
        ThrowCreateError(path, SystemErrorText(errno));
    }
    if (!Truncate(file.Get()))
        ThrowCreateError(path, SystemErrorText(errno));

    const auto bytes = buffer.Bytes();
    if (bytes.empty())
        return;
    const bool limited = faults != nullptr && faults->shortWriteAt == ordinal;
    const std::size_t written = WriteAll(file.Get(), bytes, limited ? faults->writeLimit : -1);
    if (written < bytes.size())
        throw Error(u"Stream write error");
}

}  // namespace fotomanta
