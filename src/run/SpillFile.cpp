#include "run/SpillFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "common/Utf.h"
#include "platform/RetryOnInterrupt.h"

namespace fotomanta {

bool SpillFile::Open(const std::u16string& folder) {
    Close();
    // A hidden name, should anyone look in the folder in the moment before it goes.
    std::string path = Utf16ToUtf8(folder) + "/.fotomanta-pictures-XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::unlink(path.c_str());
    m_file = std::make_shared<const FileDescriptor>(fd);
    m_size = 0;
    return true;
}

std::int64_t SpillFile::Append(std::span<const std::uint8_t> bytes) {
    if (!IsOpen())
        return -1;
    const std::int64_t offset = m_size;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = RetryOnInterrupt([&] {
            return ::pwrite(m_file->Get(), bytes.data() + written, bytes.size() - written,
                            static_cast<off_t>(offset + static_cast<std::int64_t>(written)));
        });
        if (count <= 0)
            return -1;
        written += static_cast<std::size_t>(count);
    }
    m_size += static_cast<std::int64_t>(bytes.size());
    return offset;
}

bool SpillFile::Read(std::int64_t offset, std::span<std::uint8_t> into) const {
    return Picture(offset, into.size()).ReadAt(0, into) == static_cast<std::int64_t>(into.size());
}

SpilledPicture SpillFile::Picture(std::int64_t offset, std::size_t size) const {
    return SpilledPicture(m_file, offset, size);
}

void SpillFile::Release(std::int64_t offset, std::size_t size) {
    if (!IsOpen() || size == 0)
        return;
    // A reader still holding the picture reads zeros from now on; the store hands out no picture
    // it has forgotten. A file system without holes (EOPNOTSUPP) keeps the bytes until the close.
    RetryOnInterrupt([&] {
        return ::fallocate(m_file->Get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                           static_cast<off_t>(offset), static_cast<off_t>(size));
    });
}

std::int64_t SpillFile::AllocatedBytes() const {
    struct stat status {};
    if (!IsOpen() || ::fstat(m_file->Get(), &status) != 0)
        return 0;
    // st_blocks counts 512-byte units whatever the file system's block size.
    return static_cast<std::int64_t>(status.st_blocks) * 512;
}

void SpillFile::Close() {
    m_file.reset();
    m_size = 0;
}

}  // namespace fotomanta
