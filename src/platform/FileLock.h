#pragma once

#include <optional>
#include <string>

#include "platform/FileDescriptor.h"

namespace fotomanta {

// An exclusive lock (flock) on a file of this user's, held while the object lives and let go
// by the system when the process ends however it ends; move-only.
class FileLock {
public:
    // Takes the lock on `path` (made with mode 0600 when missing) without waiting; nothing while
    // another holds it. Raises Error in words when the file cannot be opened.
    static std::optional<FileLock> TryTake(const std::string& path);

private:
    explicit FileLock(FileDescriptor fd) : m_fd(std::move(fd)) {}

    FileDescriptor m_fd;
};

}  // namespace fotomanta
