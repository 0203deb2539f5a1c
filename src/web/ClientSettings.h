#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/NameLookup.h"

namespace fotomanta {

class CancelSignal;

// One --resolve entry, as curl's: connections to HOST:PORT dial ADDRESS instead of looking HOST
// up, while SNI and the certificate check still use HOST.
struct ResolveEntry {
    // The host name as addresses write it, compared without regard to ASCII case.
    std::string host;
    std::uint16_t port = 0;
    // A numeric IPv4 or IPv6 address (without brackets).
    std::string address;
};

// How a client of the gallery mode differs from the designed one, which takes none of this.
struct ClientSettings {
    // https:// addresses and redirects between http and https, over TLS verified against the
    // system's certificate store; without it an https address fails as the designed client does.
    bool allowHttps = false;
    // One more certificate authority to trust (a PEM file, UTF-8 path); empty: none.
    std::string extraAuthorityFile;
    // The User-Agent header of every request; empty: the designed one.
    std::string userAgent;
    // When raised, a blocked lookup, connect, send or read ends with Cancelled; may be null. The
    // signal must outlive the client.
    const CancelSignal* cancel = nullptr;
    // Host and port pairs dialled at a given address instead of the one name lookup gives.
    std::vector<ResolveEntry> resolve;
    // How host names are looked up; empty: the system's resolver. Tests put a resolver of their
    // own here; with `cancel`, a lookup that has not answered ends with Cancelled at once.
    NameResolver lookup;
    // The most pictures of a fetch-many in flight per host: 0 gives 6 over HTTP/1.1 and the
    // server's limit (at most 64) over HTTP/2; 1 fetches them one after another as the designed
    // client does.
    int parallelMax = 0;
    // A fetch-many's https connections offer HTTP/2 by ALPN and use it when the server picks it.
    bool offerHttp2 = false;
    // The most bytes of pictures in flight and received but not yet handed on, per fetch-many.
    std::size_t inFlightBudget = std::size_t{64} << 20;
};

}  // namespace fotomanta
