/*
 * Carries bytes over one Unix stream socket at a time. A failed send or receive closes the socket,
 * so IsOpen turns false and the caller has to Connect again. Where one message ends and the next
 * begins is left to the caller.
 */
#include "host/WindowLink.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/RetryOnInterrupt.h"

namespace fotomanta {

bool WindowLink::Connect(const std::string& path) {
    m_fd.Close();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its closing NUL, which the copy below takes along.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0)
        return false;
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return false;
    // Kept only once connected, so that a failed try leaves the link closed.
    m_fd = std::move(fd);
    return true;
}

bool WindowLink::Send(std::string_view bytes) {
    while (!bytes.empty() && IsOpen()) {
        const ssize_t sent =
            RetryOnInterrupt([&] { return ::send(m_fd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL); });
        if (sent <= 0) {
            m_fd.Close();
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return IsOpen();
}

// The room must not be 0: recv would then give 0, which counts here as the end of the connection.
std::size_t WindowLink::Receive(char* into, std::size_t room) {
    const ssize_t got = RetryOnInterrupt([&] { return ::recv(m_fd.Get(), into, room, 0); });
    if (got <= 0) {
        m_fd.Close();
        return 0;
    }
    return static_cast<std::size_t>(got);
}

}  // namespace fotomanta
