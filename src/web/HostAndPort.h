#pragma once

#include <cstdint>
#include <string>

namespace fotomanta {

// The host of an address as the resolver takes it: on-the-wire text, an IPv6 literal without its
// brackets.
std::string HostForResolver(const std::u16string& host);

// The port of an address; the scheme's default (443 when `secure`, else 80) when the text is no
// port number.
std::uint16_t PortNumber(const std::u16string& portText, bool secure);

}  // namespace fotomanta
