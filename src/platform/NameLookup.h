#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/SocketAddress.h"

namespace fotomanta {

class CancelSignal;

// Looks a host name up: its addresses for `port`, in the order to try them, or the socket failure
// "Host not found". A lookup that a cancel signal watches runs on a thread of its own and may
// outlast its caller, so a resolver must own (or share) everything it uses.
using NameResolver = std::function<std::vector<SocketAddress>(const std::string& host, std::uint16_t port)>;

// The system's resolver (getaddrinfo), blocking.
std::vector<SocketAddress> SystemNameLookup(const std::string& host, std::uint16_t port);

// The address `host` writes when it is a numeric IPv4 or IPv6 address (without brackets), for
// `port`, found without asking any resolver; nothing when `host` is a name.
std::optional<std::vector<SocketAddress>> NumericHostAddresses(const std::string& host, std::uint16_t port);

// The addresses of `host` for `port`: a numeric address at once, a name through `resolver` (empty:
// the system's). With `cancel` (may be null) the lookup of a name other than localhost runs on a
// thread of its own, and a raised signal ends the wait for it with Cancelled, its answer dropped
// whenever it comes.
std::vector<SocketAddress> LookUpHost(const std::string& host, std::uint16_t port, const CancelSignal* cancel,
                                      const NameResolver& resolver = {});

}  // namespace fotomanta
