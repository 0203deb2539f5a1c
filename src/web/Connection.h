#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "web/ByteSource.h"

namespace fotomanta {

// An open connection to a server: requests go out through Send, answers come in as a ByteSource.
class Connection : public ByteSource {
public:
    // Sends all of `bytes` with one write.
    virtual void Send(std::span<const std::uint8_t> bytes) = 0;
    // The protocol the server chose from those offered by ALPN ("h2", "http/1.1"); empty when none
    // was offered or the server chose none.
    virtual std::string_view ChosenProtocol() const { return {}; }
};

}  // namespace fotomanta
