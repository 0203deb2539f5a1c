#pragma once

#include <cstdint>
#include <span>

#include "web/ByteSource.h"

namespace fotomanta {

// An open connection to a server: requests go out through Send, answers come in as a ByteSource.
class Connection : public ByteSource {
public:
    // Sends all of `bytes` with one write.
    virtual void Send(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace fotomanta
