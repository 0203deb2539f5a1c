#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fotomanta {

// Reads the literals of an inline script, from a position on, the way a tolerant JavaScript reader
// would: string literals in either quote with their escapes, lists of them, bare words. Each read
// moves the position forward only, so reading a page costs time in proportion to its length.
class ScriptLiteralReader {
public:
    // A reader of `text` that begins at `position`.
    ScriptLiteralReader(std::u16string_view text, std::size_t position);

    // Where the next read begins.
    std::size_t Position() const noexcept { return m_position; }

    // Skips white space and line ends.
    void SkipSpace();
    // Skips white space, then takes `c` when it comes next; true when it did.
    bool Take(char16_t c);
    // True when, after white space, `c` comes next; takes nothing.
    bool Peek(char16_t c);

    // A string literal in " or ', escapes decoded; nothing when none begins here or it is not closed
    // on its line.
    std::optional<std::u16string> ReadString();
    // A run of name characters, digits, "." "+" "-" (null, true, 12, a.b); false when none begins here.
    bool SkipBareWord();
    // A list "[...]" of string literals and bare words, separated by commas (a trailing one too): the
    // strings in order, bare words left out. Nothing when the list is malformed or not closed.
    std::optional<std::vector<std::u16string>> ReadStringList();

private:
    // Decodes the escape behind a backslash at the position into `out`; false at the end of the text.
    bool ReadEscape(std::u16string& out);
    // Reads up to `most` hex digits (at least `least`) as a number; nothing, and no move, when too few.
    std::optional<char32_t> ReadHex(std::size_t least, std::size_t most);

    std::u16string_view m_text;
    std::size_t m_position;
};

}  // namespace fotomanta
