#pragma once

#include <string_view>

namespace fotomanta {

// Character classes and ASCII case rules of the gallery finder, on UTF-16 code units.

// True for the white space of HTML (space, tab, LF, FF, CR).
constexpr bool IsHtmlSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

// True for a C0 or C1 control character or DEL.
constexpr bool IsControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// True for a character that JavaScript counts as white space or a line end (controls aside).
constexpr bool IsUnicodeSpace(char16_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// True for an ASCII letter or digit.
constexpr bool IsAsciiAlphanumeric(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// True for a character that may stand inside a JavaScript name (ASCII part, "$" and "_").
constexpr bool IsNameCharacter(char16_t c) {
    return IsAsciiAlphanumeric(c) || c == u'_' || c == u'$';
}

}  // namespace fotomanta
