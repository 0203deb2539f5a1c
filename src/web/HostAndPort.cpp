#include "web/HostAndPort.h"

#include <charconv>

#include "web/RequestHead.h"

namespace fotomanta {

std::string HostForResolver(const std::u16string& host) {
    std::string name = ToRequestAscii(host);
    // The brackets of an IPv6 literal belong to the address syntax, not to the address.
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    return name;
}

std::uint16_t PortNumber(const std::u16string& portText, bool secure) {
    const std::string text = ToRequestAscii(portText);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 65535)
        return secure ? 443 : 80;
    return static_cast<std::uint16_t>(value);
}

}  // namespace fotomanta
