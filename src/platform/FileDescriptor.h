#pragma once

#include <utility>

namespace fotomanta {

// An open file descriptor (a file or a socket), closed when it goes; move-only.
class FileDescriptor {
public:
    FileDescriptor() noexcept = default;
    explicit FileDescriptor(int fd) noexcept : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Close();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // The descriptor, or -1.
    int Get() const noexcept { return m_fd; }
    // Closes the descriptor; does nothing when there is none.
    void Close() noexcept;

private:
    int m_fd = -1;
};

}  // namespace fotomanta
