/*
 * Compares text with only ASCII letters folded to lower case, for char and char16_t alike. The
 * exported overloads each pass to one template, and the prefix and suffix tests cut a piece out of
 * the text and hand it to the equality test. Nothing is copied or allocated.
 */
#include "common/AsciiCase.h"

#include <algorithm>

namespace fotomanta {
namespace {

template <typename Char>
bool EqualsIgnoringCaseOf(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    // Both sides are folded, so neither argument has to be lower case already; texts of different
    // length are unequal.
    return std::ranges::equal(a, b, [](Char x, Char y) { return LowerAscii(x) == LowerAscii(y); });
}

template <typename Char>
bool StartsWithIgnoringCaseOf(std::basic_string_view<Char> text, std::basic_string_view<Char> prefix) {
    return text.size() >= prefix.size() && EqualsIgnoringCaseOf(text.substr(0, prefix.size()), prefix);
}

template <typename Char>
bool EndsWithIgnoringCaseOf(std::basic_string_view<Char> text, std::basic_string_view<Char> suffix) {
    // The length test comes first because the subtraction would wrap for a suffix longer than the
    // text. "page.HTM" with ".htm" compares from offset 8 - 4 = 4.
    return text.size() >= suffix.size() &&
           EqualsIgnoringCaseOf(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return EqualsIgnoringCaseOf(a, b);
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    return EqualsIgnoringCaseOf(a, b);
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    return StartsWithIgnoringCaseOf(text, prefix);
}

bool StartsWithIgnoringAsciiCase(std::u16string_view text, std::u16string_view prefix) {
    return StartsWithIgnoringCaseOf(text, prefix);
}

bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
    return EndsWithIgnoringCaseOf(text, suffix);
}

bool EndsWithIgnoringAsciiCase(std::u16string_view text, std::u16string_view suffix) {
    return EndsWithIgnoringCaseOf(text, suffix);
}

}  // namespace fotomanta
