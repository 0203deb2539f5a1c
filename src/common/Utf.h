#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fotomanta {

// True for the first code unit of a UTF-16 surrogate pair.
constexpr bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
// True for the second code unit of a UTF-16 surrogate pair.
constexpr bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The code point of the surrogate pair `high`, `low`.
constexpr char32_t CodePointOfPair(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Writes `c` at `out` in UTF-16, one code unit or a surrogate pair, and returns the end.
char16_t* AppendUtf16(char16_t* out, char32_t c);

// UTF-16 to UTF-8 by the standard encoding; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// The most UTF-8 bytes that `units` UTF-16 code units can become (three each; a pair takes four).
constexpr std::size_t MaxUtf8Size(std::size_t units) {
    return 3 * units;
}

// Writes the UTF-8 form of `text` (as Utf16ToUtf8 gives it) to `out`, which has room for
// MaxUtf8Size(text.size()) bytes, and returns how many it wrote; for callers that keep their own buffer.
std::size_t EncodeUtf8(std::u16string_view text, char* out);

// UTF-8 to UTF-16 by the standard decoding; each maximal ill-formed subsequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace fotomanta
