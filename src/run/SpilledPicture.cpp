#include "run/SpilledPicture.h"

#include <unistd.h>

#include <algorithm>

#include "platform/RetryOnInterrupt.h"

namespace fotomanta {

std::int64_t SpilledPicture::ReadAt(std::size_t position, std::span<std::uint8_t> into) const {
    if (position > m_size)
        return -1;
    const int fd = m_file ? m_file->Get() : -1;
    const std::size_t wanted = std::min(into.size(), m_size - position);
    std::size_t read = 0;
    while (read < wanted) {
        const ssize_t count = RetryOnInterrupt([&] {
            return ::pread(fd, into.data() + read, wanted - read,
                           static_cast<off_t>(m_offset + static_cast<std::int64_t>(position + read)));
        });
        // The picture's whole range was written before it was handed out: an end is a fault too.
        if (count <= 0)
            return -1;
        read += static_cast<std::size_t>(count);
    }
    return static_cast<std::int64_t>(read);
}

}  // namespace fotomanta
