#include "platform/Socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/CancelSignal.h"
#include "platform/RetryOnInterrupt.h"
#include "platform/SocketFailure.h"

namespace fotomanta {
namespace {

// Blocking connect that survives a signal: an interrupted connect goes on in the background,
// so wait for it to finish and read its outcome instead of calling connect again.
int ConnectOne(int fd, const SocketAddress& address) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0)
        return 0;
    if (errno != EINTR)
        return errno;
    pollfd wait{fd, POLLOUT, 0};
    if (RetryOnInterrupt([&] { return ::poll(&wait, 1, -1); }) < 0)
        return errno;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

bool WouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

Socket Socket::Connect(const std::string& host, std::uint16_t port, const CancelSignal* cancel,
                       const NameResolver& resolver) {
    if (cancel != nullptr)
        cancel->ThrowIfRaised();
    return ConnectToFirst(LookUpHost(host, port, cancel, resolver), cancel);
}

Socket Socket::ConnectToFirst(const std::vector<SocketAddress>& addresses, const CancelSignal* cancel) {
    if (cancel != nullptr)
        cancel->ThrowIfRaised();
    int lastError = ECONNREFUSED;
    for (const SocketAddress& address : addresses) {
        // A watched socket never blocks in the system: it waits in poll, beside the signal.
        const int type = SOCK_STREAM | SOCK_CLOEXEC | (cancel != nullptr ? SOCK_NONBLOCK : 0);
        Socket socket(::socket(address.family, type, address.protocol), cancel);
        if (!socket.IsOpen()) {
            lastError = errno;
            continue;
        }
        lastError =
            cancel != nullptr ? socket.ConnectWatched(address) : ConnectOne(socket.m_fd.Get(), address);
        if (lastError == 0)
            return socket;
    }
    ThrowSocketError(lastError);
}

int Socket::ConnectWatched(const SocketAddress& address) {
    if (::connect(m_fd.Get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0)
        return 0;
    if (errno != EINPROGRESS && errno != EINTR)
        return errno;
    WaitWatched(POLLOUT, std::chrono::milliseconds(-1));
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

void Socket::SendWithoutDelay() noexcept {
    const int on = 1;
    ::setsockopt(m_fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void Socket::SendAll(std::span<const std::uint8_t> bytes) {
    // MSG_NOSIGNAL: a peer that has gone away is a failure to report, not a SIGPIPE.
    const int flags = MSG_NOSIGNAL | (m_cancel != nullptr ? MSG_DONTWAIT : 0);
    while (!bytes.empty()) {
        if (m_cancel != nullptr)
            m_cancel->ThrowIfRaised();
        const ssize_t sent =
            RetryOnInterrupt([&] { return ::send(m_fd.Get(), bytes.data(), bytes.size(), flags); });
        if (sent < 0) {
            if (m_cancel != nullptr && WouldBlock(errno)) {
                WaitWatched(POLLOUT, std::chrono::milliseconds(-1));
                continue;
            }
            ThrowSocketError(errno);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
}

std::size_t Socket::Receive(std::span<std::uint8_t> room) {
    // Read first and wait only when nothing is there: a busy stream costs one call per read.
    const int flags = m_cancel != nullptr ? MSG_DONTWAIT : 0;
    for (;;) {
        if (m_cancel != nullptr)
            m_cancel->ThrowIfRaised();
        const ssize_t got =
            RetryOnInterrupt([&] { return ::recv(m_fd.Get(), room.data(), room.size(), flags); });
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (m_cancel == nullptr || !WouldBlock(errno))
            ThrowSocketError(errno);
        WaitWatched(POLLIN, std::chrono::milliseconds(-1));
    }
}

bool Socket::WaitReadable(std::chrono::milliseconds timeout) {
    return WaitWatched(POLLIN, timeout);
}

bool Socket::WaitWatched(short events, std::chrono::milliseconds timeout) {
    const bool forever = timeout.count() < 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // poll passes over an entry with a negative descriptor: without a signal, only the socket counts.
    pollfd waits[2] = {{m_fd.Get(), events, 0},
                       {m_cancel != nullptr ? m_cancel->WaitDescriptor() : -1, POLLIN, 0}};
    // An interrupted wait goes on for the time that is left of it.
    const int ready = RetryOnInterrupt([&] {
        if (forever)
            return ::poll(waits, 2, -1);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return ::poll(waits, 2, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    });
    if (ready < 0)
        ThrowSocketError(errno);
    if (m_cancel != nullptr)
        m_cancel->ThrowIfRaised();
    return ready > 0;
}

}  // namespace fotomanta
