#pragma once

#include <utility>

#include "web/Connector.h"
#include "web/Dialer.h"

namespace fotomanta {

// Opens TCP connections with the system's resolver and a blocking connect.
class SocketConnector : public Connector {
public:
    // Connectors that reach hosts through `dialer` (by default the designed client's).
    explicit SocketConnector(Dialer dialer = {}) : m_dialer(std::move(dialer)) {}

    // Connects a socket to `host` and `port`.
    std::unique_ptr<Connection> Open(const std::string& host, std::uint16_t port) override;

private:
    Dialer m_dialer;
};

}  // namespace fotomanta
