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
// port resumes the TLS session of the last connection to it. Connections may be opened and used
// on several threads at once, each connection on one thread at a time.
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
    // handshake or of the certificate is raised as fotomanta::Error naming the host. OpenSSL is
    // set up at the first call, so a connector that opens nothing costs next to nothing.
    std::unique_ptr<Connection> Open(const std::string& host, std::uint16_t port) override;
    // Open for a fetch of many, through `dialer` in place of the connector's own, sending each write
    // at once; with `offerHttp2` the handshake offers "h2" and "http/1.1" by ALPN (Open offers
    // nothing), and the connection tells which was chosen.
    std::unique_ptr<Connection> Open(const std::string& host, std::uint16_t port, bool offerHttp2,
                                     const Dialer& dialer);

    // True when a session of `host` and `port` is kept for the next connection there to resume.
    bool HasSession(const std::string& host, std::uint16_t port) const;

private:
    std::unique_ptr<Connection> Connect(const std::string& host, Socket socket, std::uint16_t port,
                                        bool offerHttp2);

    std::shared_ptr<TlsConnectorState> m_context;  // shared with the connections it opened
    Dialer m_dialer;
};

}  // namespace fotomanta
