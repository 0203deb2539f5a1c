#pragma once

#include <sys/socket.h>

namespace fotomanta {

// One address a TCP socket can connect to, as name lookup gives it.
struct SocketAddress {
    int family = AF_UNSPEC;
    int protocol = 0;
    sockaddr_storage storage{};
    socklen_t length = 0;
};

}  // namespace fotomanta
