#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/FileDescriptor.h"

namespace fotomanta {

// A connected TCP socket, closed by its destructor. Every failure is raised as the Windows
// Sockets message ("Socket Error # CODE\r\nTEXT"); no errno leaves this class.
class Socket {
public:
    Socket() = default;

    // Resolves `host` (a name, an IPv4 address or an IPv6 address without brackets) and connects
    // to the first of its addresses that accepts, blocking.
    static Socket Connect(const std::string& host, std::uint16_t port);

    // True while the socket is open.
    bool IsOpen() const noexcept { return m_fd.Get() >= 0; }
    // Closes the socket; does nothing when it is closed.
    void Close() noexcept { m_fd.Close(); }
    // Sends all of `bytes`, looping over partial sends.
    void SendAll(std::span<const std::uint8_t> bytes);
    // Receives what is there, up to the size of `room`, with one call; 0 when the peer has closed.
    std::size_t Receive(std::span<std::uint8_t> room);
    // Waits until a byte or the end of the stream can be read; false when `timeout` passed first.
    bool WaitReadable(std::chrono::milliseconds timeout);

private:
    explicit Socket(int fd) noexcept : m_fd(fd) {}
    FileDescriptor m_fd;
};

}  // namespace fotomanta
