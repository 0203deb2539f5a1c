#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/NameLookup.h"
#include "platform/Socket.h"
#include "web/ClientSettings.h"

namespace fotomanta {

class CancelSignal;

// How the connectors reach a host and port: at the address the client's resolve table gives for
// them, else at the addresses name lookup finds, with sockets that watch the client's cancel
// signal. Which name the connection is for (the Host header, SNI, the certificate check, the
// kept connection and the TLS session) is the caller's business and stays the host asked for.
class Dialer {
public:
    // The designed client's: the system's resolver, sockets that block in the system.
    Dialer() = default;
    // The Dialer of a client with `settings`; raises fotomanta::Error naming the entry when an
    // address of the resolve table is not a numeric IPv4 or IPv6 address.
    explicit Dialer(const ClientSettings& settings);

    // A socket connected to `host` (an IPv6 literal without brackets) and `port`.
    Socket Connect(const std::string& host, std::uint16_t port) const;

private:
    struct FixedAddress {
        std::string host;
        std::uint16_t port;
        std::vector<SocketAddress> addresses;
    };

    const CancelSignal* m_cancel = nullptr;
    NameResolver m_lookup;
    std::vector<FixedAddress> m_fixed;
};

}  // namespace fotomanta
