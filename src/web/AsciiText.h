#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// Small helpers for the US-ASCII text of header lines.

// True for a space or a tab.
bool IsBlank(char c);
// The lower-case form of an ASCII letter; any other character unchanged (char or char16_t).
template <typename Char>
constexpr Char LowerAscii(Char c) {
    return c >= Char{'A'} && c <= Char{'Z'} ? static_cast<Char>(c + ('a' - 'A')) : c;
}
// `text` with its ASCII letters in lower case.
std::string LowerCase(std::string_view text);
// `text` with its ASCII letters in lower case and every other character as it is (an address's
// scheme or host; platform/LowerCase.h lower-cases every letter).
std::u16string AsciiLowerCase(std::u16string_view text);
// `text` without the spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view text);
// True when `a` and `b` are equal without regard to the case of ASCII letters.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace fotomanta
