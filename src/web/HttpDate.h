#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace fotomanta {

// Reads a cookie's Expires date leniently: RFC 1123 ("Sun, 06 Nov 1994 08:49:37 GMT"), RFC 850
// ("Sunday, 06-Nov-94 08:49:37 GMT"), asctime ("Sun Nov  6 08:49:37 1994") and the Netscape form
// ("Sun, 06-Nov-1994 08:49:37 GMT"), always as GMT. Nothing when no date can be read.
std::optional<std::chrono::system_clock::time_point> ParseHttpDate(std::string_view text);

}  // namespace fotomanta
