#include "platform/Socket.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/SocketFailure.h"

namespace fotomanta {
namespace {

struct AddressInfoDeleter {
    void operator()(addrinfo* info) const noexcept { ::freeaddrinfo(info); }
};
using AddressInfo = std::unique_ptr<addrinfo, AddressInfoDeleter>;

AddressInfo Resolve(const std::string& host, std::uint16_t port) {
    // An empty name would make the resolver answer with this machine's own address.
    if (host.empty())
        ThrowHostNotFound();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int result = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (result == EAI_MEMORY)
        ThrowSocketError(ENOMEM);
    // Every other answer (no such name, no resolver configured or reachable, no address of a
    // usable family) means the same to the user: the name cannot be resolved.
    if (result != 0 || found == nullptr)
        ThrowHostNotFound();
    return AddressInfo(found);
}

// Blocking connect that survives a signal: an interrupted connect goes on in the background,
// so wait for it to finish and read its outcome instead of calling connect again.
int ConnectOne(int fd, const addrinfo& address) {
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return 0;
    if (errno != EINTR)
        return errno;
    for (;;) {
        pollfd wait{fd, POLLOUT, 0};
        const int ready = ::poll(&wait, 1, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return errno;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return errno;
        return error;
    }
}

}  // namespace

Socket Socket::Connect(const std::string& host, std::uint16_t port) {
    const AddressInfo addresses = Resolve(host, port);
    int lastError = ECONNREFUSED;
    for (const addrinfo* address = addresses.get(); address != nullptr; address = address->ai_next) {
        Socket socket(
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol));
        if (!socket.IsOpen()) {
            lastError = errno;
            continue;
        }
        lastError = ConnectOne(socket.m_fd.Get(), *address);
        if (lastError == 0)
            return socket;
    }
    ThrowSocketError(lastError);
}

void Socket::SendAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL: a peer that has gone away is a failure to report, not a SIGPIPE.
        const ssize_t sent = ::send(m_fd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            ThrowSocketError(errno);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
}

std::size_t Socket::Receive(std::span<std::uint8_t> room) {
    for (;;) {
        const ssize_t got = ::recv(m_fd.Get(), room.data(), room.size(), 0);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            ThrowSocketError(errno);
    }
}

bool Socket::WaitReadable(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{m_fd.Get(), POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            ThrowSocketError(errno);
    }
}

}  // namespace fotomanta
