#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <vector>

#include "platform/FileDescriptor.h"
#include "platform/NameLookup.h"
#include "platform/SocketAddress.h"

namespace fotomanta {

class CancelSignal;

// A connected TCP socket, closed by its destructor. Every failure is raised as the Windows
// Sockets message ("Socket Error # CODE\r\nTEXT"); no errno leaves this class. A socket that
// watches a cancel signal ends its connect, send, receive and wait with Cancelled once the signal
// is raised; one without blocks in the system's calls.
class Socket {
public:
    Socket() = default;

    // Resolves `host` (a name, an IPv4 address or an IPv6 address without brackets) with
    // LookUpHost through `resolver` (empty: the system's) and connects to the first of its
    // addresses that accepts, blocking; `cancel` (may be null) is watched throughout.
    static Socket Connect(const std::string& host, std::uint16_t port, const CancelSignal* cancel = nullptr,
                          const NameResolver& resolver = {});
    // Connects to the first of `addresses` that accepts, as Connect does after the lookup.
    static Socket ConnectToFirst(const std::vector<SocketAddress>& addresses,
                                 const CancelSignal* cancel = nullptr);

    // True while the socket is open.
    bool IsOpen() const noexcept { return m_fd.Get() >= 0; }
    // Closes the socket; does nothing when it is closed.
    void Close() noexcept { m_fd.Close(); }
    // Sends each write at once (TCP_NODELAY), not held back until the last one is acknowledged: for
    // small frames that the peer waits on.
    void SendWithoutDelay() noexcept;
    // Sends all of `bytes`, looping over partial sends.
    void SendAll(std::span<const std::uint8_t> bytes);
    // Receives what is there, up to the size of `room`, with one call; 0 when the peer has closed.
    std::size_t Receive(std::span<std::uint8_t> room);
    // Waits until a byte or the end of the stream can be read; false when `timeout` passed first.
    bool WaitReadable(std::chrono::milliseconds timeout);

private:
    Socket(int fd, const CancelSignal* cancel) noexcept : m_fd(fd), m_cancel(cancel) {}
    // Connects without blocking in the system, waiting for the outcome beside the signal; 0 or errno.
    int ConnectWatched(const SocketAddress& address);
    // Waits until `events` are ready on the socket or the signal is raised (then Cancelled);
    // false when `timeout` (negative: none) passed first.
    bool WaitWatched(short events, std::chrono::milliseconds timeout);

    FileDescriptor m_fd;
    const CancelSignal* m_cancel = nullptr;
};

}  // namespace fotomanta
