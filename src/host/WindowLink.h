#pragma once

#include <string>
#include <string_view>

#include "platform/FileDescriptor.h"

namespace fotomanta {

// The host's connection to the gallery window's local socket.
class WindowLink {
public:
    // Connects to the socket at `path`; false when no window listens there.
    bool Connect(const std::string& path);
    // True while connected.
    bool IsOpen() const { return m_fd.Get() >= 0; }
    // The socket's descriptor, for poll; -1 when closed.
    int Descriptor() const { return m_fd.Get(); }
    // Sends all of `bytes`; false (and closed) when the window has gone.
    bool Send(std::string_view bytes);
    // Reads what has come, up to `room` bytes, into `into`; 0 (and closed) when the window has
    // gone.
    std::size_t Receive(char* into, std::size_t room);
    // Closes the connection.
    void Close() { m_fd.Close(); }

private:
    FileDescriptor m_fd;
};

}  // namespace fotomanta
