#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildServer.h"
#include "support/TempDir.h"

namespace fotomanta::test {

// One more listener of nginx, speaking TLS with the certificate and key given.
struct NginxTlsListener {
    std::filesystem::path certificate;
    std::filesystem::path key;
    std::uint16_t port = 0;  // 0: a free port; listeners given the same port share it, the first the default
    std::string serverName{};  // the names its server block answers to (nginx's server_name); empty: none
    bool alsoIpv6 = false;     // listens on [::1] as well as on 127.0.0.1
    bool http2 = false;        // offers HTTP/2 by ALPN besides HTTP/1.1
};

// How a LoopbackNginx is set up.
struct NginxSetup {
    std::string serverDirectives;       // added to every server block
    std::vector<NginxTlsListener> tls;  // each a server block of its own, same root and directives
    std::uint16_t port = 0;             // of the plain listener; 0: a free port
};

// One request as nginx logged it, just after its answer went out.
struct NginxLogEntry {
    std::uint16_t port = 0;        // of the listener that took it
    std::uint64_t connection = 0;  // nginx's serial number of the connection
    bool tls = false;
    bool sessionReused = false;  // on a TLS connection that resumed an earlier session
    int status = 0;
    std::string request;  // the request line
    std::string userAgent;
    std::string serverName;  // the name the client sent in SNI; empty: none, or plain TCP
    std::string host;        // the Host header's host, without the port (nginx's $host)
    std::string client;      // the client's address, "127.0.0.1" or "::1"
    std::string protocol;    // "HTTP/1.1", "HTTP/2.0"
    std::string cookie;      // the Cookie header; empty: none
};

// nginx as a child process on 127.0.0.1 and a free port, serving the folder Root() of a temporary
// folder of its own, with its pid, logs and temporary files in there too; stopped on destruction.
// Every request is logged with its connection, so a test can count connections and full TLS
// handshakes.
class LoopbackNginx {
public:
    // Where Debian installs it; tests skip when it is not there.
    static constexpr const char* kProgram = "/usr/sbin/nginx";

    // Starts nginx with `serverDirectives` added to its one server block; see Ready().
    explicit LoopbackNginx(const std::string& serverDirectives = "");
    // Starts nginx with a plain listener and the TLS listeners of `setup`; see Ready().
    explicit LoopbackNginx(const NginxSetup& setup);

    // True when nginx came up and accepts connections.
    bool Ready() const { return m_server && m_server->Ready(); }
    // The folder it serves.
    std::filesystem::path Root() const { return m_dir.Path() / "www"; }
    // The plain listener's port.
    std::uint16_t Port() const { return m_port; }
    // "127.0.0.1:PORT" of the plain listener.
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(m_port); }
    // The port of TLS listener `index`, in the order of the setup.
    std::uint16_t TlsPort(std::size_t index = 0) const { return m_tlsPorts.at(index); }
    // "https://127.0.0.1:PORT" of TLS listener `index`, followed by `path`.
    std::string HttpsUrl(const std::string& path = "/", std::size_t index = 0) const;
    // "http://127.0.0.1:PORT" of the plain listener, followed by `path`.
    std::string HttpUrl(const std::string& path = "/") const;
    // What nginx wrote to its error log, to show when it did not start.
    std::string ErrorLog() const;
    // Every request logged so far, in the order logged; waits (a few seconds at most) until at
    // least `atLeast` are there, as nginx logs a request only after its answer went out.
    std::vector<NginxLogEntry> Log(std::size_t atLeast = 0) const;

private:
    TempDir m_dir;
    std::uint16_t m_port;
    std::vector<std::uint16_t> m_tlsPorts;
    std::unique_ptr<ChildServer> m_server;
};

// How many connections carried the requests of `log`.
int ConnectionsIn(const std::vector<NginxLogEntry>& log);
// How many TLS connections among them began with a full handshake (resumed none).
int FullHandshakesIn(const std::vector<NginxLogEntry>& log);

}  // namespace fotomanta::test
