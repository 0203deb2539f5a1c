#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/FileDescriptor.h"
#include "run/SpilledPicture.h"

namespace fotomanta {

// A temporary file that holds bytes for as long as it is open. It is made in a given folder and
// its name is removed as soon as it is open, so that nothing is left of it once it closes,
// however the program ends. Used by one thread; the pictures it hands out may be read on others.
class SpillFile {
public:
    // Makes the file in `folder`; false (and no file) when the folder cannot take one.
    bool Open(const std::u16string& folder);
    // True while the file is open.
    bool IsOpen() const { return m_file != nullptr; }
    // Appends `bytes`, giving their offset; -1 (and nothing kept) when the disk takes them not.
    std::int64_t Append(std::span<const std::uint8_t> bytes);
    // Reads `into.size()` bytes at `offset`; false when they cannot be read.
    bool Read(std::int64_t offset, std::span<std::uint8_t> into) const;
    // The `size` bytes at `offset`, to be read in place; they keep the file open while they last.
    SpilledPicture Picture(std::int64_t offset, std::size_t size) const;
    // Closes the file, and with it its bytes, once the last picture handed out of it is gone.
    void Close();
    // Gives the disk space of the `size` bytes at `offset` back where the file system can punch a
    // hole in a file; elsewhere they stay until the file closes. Their offsets are not used again.
    void Release(std::int64_t offset, std::size_t size);
    // The bytes the file holds.
    std::int64_t Size() const { return m_size; }
    // The bytes the file takes on its disk; 0 while closed.
    std::int64_t AllocatedBytes() const;

private:
    // Shared with the pictures handed out; null while closed.
    std::shared_ptr<const FileDescriptor> m_file;
    std::int64_t m_size = 0;
};

}  // namespace fotomanta
