#pragma once

#include "web/Connector.h"

namespace fotomanta {

class CancelSignal;

// Opens TCP connections with the system's resolver and a blocking connect.
class SocketConnector : public Connector {
public:
    // Connectors whose sockets watch `cancel` (may be null: sockets that block in the system).
    explicit SocketConnector(const CancelSignal* cancel = nullptr) : m_cancel(cancel) {}

    // Connects a socket to `host` and `port`.
    std::unique_ptr<Connection> Open(const std::string& host, std::uint16_t port) override;

private:
    const CancelSignal* m_cancel;
};

}  // namespace fotomanta
