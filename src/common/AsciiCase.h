#pragma once

#include <string_view>

namespace fotomanta {

// The lower-case form of an ASCII letter; any other character unchanged (char or char16_t).
template <typename Char>
constexpr Char LowerAscii(Char c) {
    return c >= Char{'A'} && c <= Char{'Z'} ? static_cast<Char>(c + ('a' - 'A')) : c;
}

// True when `a` and `b` are equal without regard to the case of ASCII letters; every other
// character, letters beyond ASCII too, must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
// The same for UTF-16 code units.
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

// True when `text` begins with `prefix`, ASCII letters compared without regard to case.
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);
bool StartsWithIgnoringAsciiCase(std::u16string_view text, std::u16string_view prefix);

// True when `text` ends with `suffix`, ASCII letters compared without regard to case.
bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix);
bool EndsWithIgnoringAsciiCase(std::u16string_view text, std::u16string_view suffix);

}  // namespace fotomanta
