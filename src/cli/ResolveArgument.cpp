#include "cli/ResolveArgument.h"

#include <arpa/inet.h>

#include <string_view>

namespace fotomanta {
namespace {

// Takes "[…]" or the text up to the next ":" from the front of `rest`.
bool TakePart(std::string_view& rest, std::string& part, bool& bracketed) {
    bracketed = !rest.empty() && rest.front() == '[';
    if (bracketed) {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return false;
        part = std::string(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
    } else {
        const std::size_t colon = rest.find(':');
        part = std::string(rest.substr(0, colon));
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon);
    }
    return true;
}

bool IsNumericAddress(const std::string& text, bool ipv6) {
    unsigned char bytes[16];
    return ::inet_pton(ipv6 ? AF_INET6 : AF_INET, text.c_str(), bytes) == 1;
}

}  // namespace

std::string ParseResolveArgument(const std::string& text, ResolveEntry& entry) {
    const std::string wrong = "--resolve " + text + " is not HOST:PORT:ADDRESS";
    std::string_view rest = text;
    bool bracketed = false;
    std::string host;
    if (!TakePart(rest, host, bracketed) || host.empty() || rest.empty() || rest.front() != ':')
        return wrong;
    const bool hostBracketed = bracketed;
    rest.remove_prefix(1);
    const std::size_t colon = rest.find(':');
    const std::string_view port = rest.substr(0, colon);
    if (colon == std::string_view::npos || port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string_view::npos)
        return wrong;
    const unsigned long number = std::stoul(std::string(port));
    if (number == 0 || number > 65535)
        return "--resolve " + text + ": the port must be from 1 to 65535";
    rest.remove_prefix(colon + 1);
    // The address is the rest: an IPv6 one without its brackets is told as such below.
    std::string address(rest);
    bracketed = !rest.empty() && rest.front() == '[';
    if (bracketed) {
        if (rest.size() < 2 || rest.back() != ']' || rest.find(']') != rest.size() - 1)
            return wrong;
        address = std::string(rest.substr(1, rest.size() - 2));
    }
    if (address.empty())
        return wrong;
    // A name would need the lookup that --resolve is there to replace.
    if (!IsNumericAddress(address, bracketed))
        return "--resolve " + text + ": ADDRESS must be a numeric IPv4 address or an IPv6 one in brackets";
    // Addresses write an IPv6 host in its brackets, and the client compares the host as written.
    entry.host = hostBracketed ? "[" + host + "]" : host;
    entry.port = static_cast<std::uint16_t>(number);
    entry.address = address;
    return {};
}

}  // namespace fotomanta
