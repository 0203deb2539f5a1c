#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "web/Connection.h"

namespace fotomanta {

// Opens connections; the client uses sockets, tests use scripted connections.
class Connector {
public:
    virtual ~Connector() = default;

    // Resolves `host` (an IPv6 literal without brackets) and connects to `port`.
    virtual std::unique_ptr<Connection> Open(const std::string& host, std::uint16_t port) = 0;
};

}  // namespace fotomanta
