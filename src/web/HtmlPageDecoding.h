#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fotomanta {

// Decodes a fetched or saved HTML page for the gallery: a UTF-8 byte-order mark, or bytes that are
// valid UTF-8 throughout, decode as UTF-8 (browsers save pages as UTF-8 and keep the old
// <meta charset>); else by `answerCharset` (the answer's Content-Type charset; empty for a saved
// page), else by the charset that a <meta> in the first 1024 bytes names, else as windows-1252.
// Bytes that are invalid in the chosen charset become U+FFFD.
std::u16string DecodeHtmlPage(std::span<const std::uint8_t> bytes, std::string_view answerCharset);

}  // namespace fotomanta
