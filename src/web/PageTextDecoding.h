#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fotomanta {

// The charset parameter of a Content-Type header value, unquoted; empty when there is none.
std::string CharsetParameter(std::string_view contentType);

// Decodes a page body by the response charset into UTF-16; an empty, unknown or unsupported
// charset decodes as ISO-8859-1, byte for byte.
std::u16string DecodePageText(std::span<const std::uint8_t> bytes, std::string_view charset);

}  // namespace fotomanta
