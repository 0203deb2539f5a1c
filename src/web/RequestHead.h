#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/Address.h"

namespace fotomanta {

// Address text as it goes on the wire: every character without a US-ASCII counterpart becomes
// "?", and a control character becomes %XX so that it cannot end a line of the request.
std::string ToRequestAscii(std::u16string_view text);

// The request target: directory path, document, and "?" with the query when it is not empty.
std::string RequestTarget(const Address& address);

// The Host header value: the host alone for the scheme's default port ("443" for https, "80" for
// every other scheme), otherwise host, ":" and port.
std::string HostHeaderValue(const Address& address);

// The User-Agent of every request unless the client is given another.
inline constexpr std::string_view kDesignedUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// The header fields of every GET request, names as sent, in the order sent; `cookieList` may be
// empty, an empty `userAgent` sends kDesignedUserAgent.
std::vector<std::pair<std::string, std::string>> RequestHeaderFields(const Address& address,
                                                                     std::string_view cookieList,
                                                                     std::string_view userAgent = {});

// The whole GET request head, up to and including its empty line; `cookieList` may be empty, an
// empty `userAgent` sends kDesignedUserAgent.
std::string BuildRequestHead(const Address& address, std::string_view cookieList,
                             std::string_view userAgent = {});

}  // namespace fotomanta
