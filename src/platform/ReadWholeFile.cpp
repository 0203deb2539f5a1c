#include "platform/ReadWholeFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "common/DecimalText.h"
#include "common/Error.h"
#include "common/Utf.h"
#include "platform/FileDescriptor.h"
#include "platform/RetryOnInterrupt.h"
#include "platform/SystemErrorText.h"

namespace fotomanta {
namespace {

// Room for a read beyond the size the file had when opened: the read that finds its end.
constexpr std::int64_t kSlack = 4096;

std::u16string ProblemOfErrno(int error) {
    if (error == ENOENT || error == ENOTDIR)
        return u"does not exist";
    if (error == EISDIR)
        return u"is a folder, not a file";
    return u"cannot be read: " + SystemErrorText(error);
}

// Without O_NONBLOCK a named pipe would wait here for a writer.
FileDescriptor OpenForReading(std::u16string_view path, bool probe) {
    const std::string nativePath = Utf16ToUtf8(path);
    const int flags = O_RDONLY | O_CLOEXEC | (probe ? O_NONBLOCK : 0);
    return FileDescriptor(RetryOnInterrupt([&] { return ::open(nativePath.c_str(), flags); }));
}

std::u16string ProblemOfOpenFile(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return ProblemOfErrno(errno);
    if (S_ISDIR(status.st_mode))
        return u"is a folder, not a file";
    if (!S_ISREG(status.st_mode))
        return u"is not a regular file";
    return {};
}

std::u16string MebibyteText(std::int64_t bytes) {
    return DecimalText(bytes / (1 << 20)) + u" MiB";
}

}  // namespace

std::u16string FileReadProblem(std::u16string_view path) {
    const FileDescriptor file = OpenForReading(path, true);
    if (file.Get() < 0)
        return ProblemOfErrno(errno);
    return ProblemOfOpenFile(file.Get());
}

void ReadWholeFile(std::u16string_view path, std::u16string_view what, std::int64_t limit,
                   ByteBuffer& buffer) {
    const std::u16string named = std::u16string(what) + u" " + std::u16string(path);
    const FileDescriptor file = OpenForReading(path, false);
    if (file.Get() < 0)
        throw Error(named + u" " + ProblemOfErrno(errno));
    if (const std::u16string problem = ProblemOfOpenFile(file.Get()); !problem.empty())
        throw Error(named + u" " + problem);
    struct stat status {};
    ::fstat(file.Get(), &status);
    const auto tooLarge = [&](std::int64_t size) {
        return Error(named + u" is larger than " + MebibyteText(limit) + u" (" + MebibyteText(size) +
                     u"); an item page is far smaller");
    };
    if (status.st_size > limit)
        throw tooLarge(status.st_size);

    buffer.SetPosition(0);
    buffer.SetSize(0);
    buffer.Reserve(static_cast<std::int32_t>(status.st_size + kSlack));
    for (;;) {
        // A file that grows while it is read is refused at the limit.
        const std::int64_t wanted = std::max<std::int64_t>(status.st_size - buffer.Size(), 0) + kSlack;
        const std::span<std::uint8_t> room = buffer.PrepareWrite(static_cast<std::int32_t>(wanted));
        const ssize_t got = RetryOnInterrupt([&] { return ::read(file.Get(), room.data(), room.size()); });
        if (got < 0)
            throw Error(named + u" " + ProblemOfErrno(errno));
        if (got == 0)
            break;
        buffer.CommitWrite(static_cast<std::int32_t>(got));
        if (buffer.Size() > limit)
            throw tooLarge(buffer.Size());
    }
}

}  // namespace fotomanta
