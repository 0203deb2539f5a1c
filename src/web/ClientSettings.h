#pragma once

#include <string>

namespace fotomanta {

class CancelSignal;

// How a client of the gallery mode differs from the designed one, which takes none of this.
struct ClientSettings {
    // https:// addresses and redirects between http and https, over TLS verified against the
    // system's certificate store; without it an https address fails as the designed client does.
    bool allowHttps = false;
    // One more certificate authority to trust (a PEM file, UTF-8 path); empty: none.
    std::string extraAuthorityFile;
    // The User-Agent header of every request; empty: the designed one.
    std::string userAgent;
    // When raised, a blocked connect, send or read ends with Cancelled; may be null. The signal
    // must outlive the client.
    const CancelSignal* cancel = nullptr;
};

}  // namespace fotomanta
