#pragma once

#include <memory>
#include <string>

#include "web/Connector.h"
#include "web/Dialer.h"

namespace fotomanta {

struct TlsConnectorState;

// Opens TLS connections (TLS 1.2 or later) over the client's own sockets. The server's
// certificate is verified against the system's certificate store and one optional extra
// authority, for the host asked for; there is no way to turn this off. A return to a host and
// port resumes the TLS session of the last connection to it.
class TlsConnector : public Connector {
public:
    // Raises fotomanta::Error naming `extraAuthorityFile` (a PEM file; empty: none) when it cannot
    // be read or holds no certificate. Hosts are reached through `dialer`; the handshake, the
    // certificate check and the kept sessions go by the host asked for, whatever address it dials.
    explicit TlsConnector(const std::string& extraAuthorityFile = {}, Dialer dialer = {});
    ~TlsConnector() override;
    TlsConnector(const TlsConnector&) = delete;
    TlsConnector& operator=(const TlsConnector&) = delete;

    // Connects to `host` and `port` and completes a verified handshake; a failure of the
    // handshake or of the certificate is raised as fotomanta::Error naming the host.
    std::unique_ptr<Connection> Open(const std::string& host, std::uint16_t port) override;

private:
    std::shared_ptr<TlsConnectorState> m_context;  // shared with the connections it opened
    Dialer m_dialer;
};

}  // namespace fotomanta
