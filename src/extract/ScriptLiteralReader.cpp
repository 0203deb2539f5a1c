/*
 * Reads JavaScript literals from page text in one forward pass, without running or fully parsing
 * the script. Everything rests on one shared position: Peek, Take and the larger reads first skip
 * white space from there, then consume what they accept. ReadString hands each backslash to
 * ReadEscape, which uses ReadHex for numeric escapes, and ReadStringList builds on the string and
 * bare word reads. A failed read gives no value but does not go back to where it began, so a
 * caller that wants to try another form must test with Peek or Take first.
 */
#include "extract/ScriptLiteralReader.h"

#include "common/Utf.h"
#include "extract/GalleryText.h"

namespace fotomanta {
namespace {

// JavaScript's line terminators: a string literal may not hold one unescaped.
constexpr bool IsLineEnd(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

constexpr bool IsScriptSpace(char16_t c) {
    return c == u'\t' || c == 0x0B || c == u'\f' || IsUnicodeSpace(c) || IsLineEnd(c);
}

constexpr int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

}  // namespace

ScriptLiteralReader::ScriptLiteralReader(std::u16string_view text, std::size_t position)
    : m_text(text), m_position(position < text.size() ? position : text.size()) {}

void ScriptLiteralReader::SkipSpace() {
    while (m_position < m_text.size() && IsScriptSpace(m_text[m_position]))
        ++m_position;
}

// On a mismatch only white space has been consumed, so a caller can test one character after
// another at the same place.
bool ScriptLiteralReader::Take(char16_t c) {
    SkipSpace();
    if (m_position < m_text.size() && m_text[m_position] == c) {
        ++m_position;
        return true;
    }
    return false;
}

bool ScriptLiteralReader::Peek(char16_t c) {
    SkipSpace();
    return m_position < m_text.size() && m_text[m_position] == c;
}

// Reads up to `most` digits and stops early at the first other character. With fewer than `least`
// it puts the position back, so `\x4G` becomes the text x4G. The callers ask for six digits at
// most, which cannot overflow the value.
std::optional<char32_t> ScriptLiteralReader::ReadHex(std::size_t least, std::size_t most) {
    const std::size_t start = m_position;
    char32_t value = 0;
    std::size_t digits = 0;
    while (digits < most && m_position < m_text.size()) {
        const int digit = HexValue(m_text[m_position]);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<char32_t>(digit);
        ++m_position;
        ++digits;
    }
    if (digits < least) {
        m_position = start;  // the digits stand for themselves
        return std::nullopt;
    }
    return value;
}

// Expects the position just behind the backslash. False means that the text ended there; a
// malformed escape still succeeds, as its letter is kept as text.
bool ScriptLiteralReader::ReadEscape(std::u16string& out) {
    if (m_position >= m_text.size())
        return false;
    const char16_t c = m_text[m_position++];
    switch (c) {
        case u'n':
            out.push_back(u'\n');
            return true;
        case u'r':
            out.push_back(u'\r');
            return true;
        case u't':
            out.push_back(u'\t');
            return true;
        case u'b':
            out.push_back(u'\b');
            return true;
        case u'f':
            out.push_back(u'\f');
            return true;
        case u'v':
            out.push_back(u'\v');
            return true;
        case u'0':
            out.push_back(u'\0');
            return true;
        case u'\r':
            // A line continuation adds nothing; CR LF counts as one line end.
            if (m_position < m_text.size() && m_text[m_position] == u'\n')
                ++m_position;
            return true;
        case u'\n':
        case 0x2028:
        case 0x2029:
            return true;
        case u'x':
            if (const auto value = ReadHex(2, 2)) {
                out.push_back(static_cast<char16_t>(*value));
                return true;
            }
            out.push_back(u'x');  // not an escape after all: the letter stands for itself
            return true;
        case u'u':
            if (m_position < m_text.size() && m_text[m_position] == u'{') {
                const std::size_t brace = m_position++;
                const auto value = ReadHex(1, 6);
                if (value && *value <= 0x10FFFF && m_position < m_text.size() && m_text[m_position] == u'}') {
                    ++m_position;
                    char16_t units[2];
                    out.append(units, AppendUtf16(units, *value));
                    return true;
                }
                m_position = brace;
            } else if (const auto value = ReadHex(4, 4)) {
                out.push_back(static_cast<char16_t>(*value));
                return true;
            }
            out.push_back(u'u');
            return true;
        default:
            out.push_back(c);  // \/ \\ \" \' and any other character stand for themselves
            return true;
    }
}

std::optional<std::u16string> ScriptLiteralReader::ReadString() {
    SkipSpace();
    if (m_position >= m_text.size())
        return std::nullopt;
    const char16_t quote = m_text[m_position];
    if (quote != u'"' && quote != u'\'')
        return std::nullopt;
    ++m_position;
    std::u16string value;
    while (m_position < m_text.size()) {
        const char16_t c = m_text[m_position];
        if (c == quote) {
            ++m_position;
            return value;
        }
        // Stops an unclosed string at the end of its line, with the position left there, so that
        // it cannot swallow the script behind it. Line ends after a backslash don't reach this
        // test, because ReadEscape has consumed them.
        if (IsLineEnd(c))
            return std::nullopt;
        ++m_position;
        if (c == u'\\') {
            if (!ReadEscape(value))
                return std::nullopt;
        } else {
            value.push_back(c);
        }
    }
    return std::nullopt;
}

// Gives only whether a word was there; a caller that needs its text notes Position() before and
// after, best after a Peek, so that leading space is left out. The dot and the signs keep
// `location.protocol` or `-1.5` one word.
bool ScriptLiteralReader::SkipBareWord() {
    SkipSpace();
    const std::size_t start = m_position;
    while (m_position < m_text.size()) {
        const char16_t c = m_text[m_position];
        if (!IsNameCharacter(c) && c != u'.' && c != u'+' && c != u'-')
            break;
        ++m_position;
    }
    return m_position > start;
}

std::optional<std::vector<std::u16string>> ScriptLiteralReader::ReadStringList() {
    if (!Take(u'['))
        return std::nullopt;
    std::vector<std::u16string> entries;
    for (;;) {
        // Accepts an empty list and, on later rounds, a comma before the bracket, as in `['a',]`.
        if (Take(u']'))
            return entries;
        if (Peek(u'"') || Peek(u'\'')) {
            auto entry = ReadString();
            if (!entry)
                return std::nullopt;
            entries.push_back(std::move(*entry));
        } else if (!SkipBareWord()) {
            return std::nullopt;  // a nested list, an object, an operator or the end of the text
        }
        if (Take(u']'))
            return entries;
        if (!Take(u','))
            return std::nullopt;
    }
}

}  // namespace fotomanta
