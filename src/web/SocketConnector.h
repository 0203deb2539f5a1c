#pragma once

#include "web/Connector.h"

namespace fotomanta {

// Opens TCP connections with the system's resolver and a blocking connect.
class SocketConnector : public Connector {
public:
    // Connects a socket to `host` and `port`.
    std::unique_ptr<Connection> Open(const std::string& host, std::uint16_t port) override;
};

}  // namespace fotomanta
