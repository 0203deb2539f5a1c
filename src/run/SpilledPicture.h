#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "platform/FileDescriptor.h"

namespace fotomanta {

// A picture's bytes where they lie in a temporary file, read in place without a copy of the whole
// picture. It keeps the file open while it lasts, so that a reader on another thread may go on
// after the store has closed the file; the range of a finished picture never changes, and reads
// at an offset leave the file's own position alone, so they need no lock with the writer.
class SpilledPicture {
public:
    SpilledPicture() = default;
    SpilledPicture(std::shared_ptr<const FileDescriptor> file, std::int64_t offset, std::size_t size)
        : m_file(std::move(file)), m_offset(offset), m_size(size) {}

    // The picture's size in bytes.
    std::size_t Size() const { return m_size; }
    // Reads the picture's bytes from `position` on into `into`, as many as fit and are left;
    // the count read, or -1 when the file cannot be read.
    std::int64_t ReadAt(std::size_t position, std::span<std::uint8_t> into) const;

private:
    std::shared_ptr<const FileDescriptor> m_file;
    std::int64_t m_offset = 0;
    std::size_t m_size = 0;
};

}  // namespace fotomanta
