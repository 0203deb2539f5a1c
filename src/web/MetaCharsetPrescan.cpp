#include "web/MetaCharsetPrescan.h"

#include <optional>
#include <string_view>

#include "common/AsciiCase.h"
#include "web/AsciiText.h"

namespace fotomanta {
namespace {

constexpr bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

constexpr bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

struct Attribute {
    std::string name;  // lower case
    std::string value;
};

// Reads the bytes of the prescan, never past their end.
class Prescan {
public:
    // `skipRawText`: the text of script and style elements is no markup (the parser's view).
    Prescan(std::string_view text, bool skipRawText) : m_text(text), m_skipRawText(skipRawText) {}

    std::string Run();

private:
    bool StartsWithIgnoringCase(std::string_view word) const {
        return m_text.size() - m_pos >= word.size() &&
               EqualsIgnoringAsciiCase(m_text.substr(m_pos, word.size()), word);
    }
    // HTML's "get an attribute": nothing at the tag's end or the end of the bytes.
    std::optional<Attribute> NextAttribute();
    // Reads the attributes of a <meta> tag; the charset it names, or empty.
    std::string ReadMeta();
    // Moves to the "</name" that ends a raw-text element, or to the end.
    void SkipRawText(std::string_view name);
    void SkipPast(char c) {
        const std::size_t at = m_text.find(c, m_pos);
        m_pos = at == std::string_view::npos ? m_text.size() : at + 1;
    }

    std::string_view m_text;
    bool m_skipRawText;
    std::size_t m_pos = 0;
};

// HTML's "extracting a character encoding from a meta element": "charset", spaces, "=", then a
// quoted value or one that ends at a space or ";".
std::string CharsetInContent(std::string_view content) {
    const std::string lower = LowerCase(content);
    std::size_t pos = 0;
    while (pos < content.size()) {
        const std::size_t at = lower.find("charset", pos);
        if (at == std::string::npos)
            return {};
        pos = at + 7;
        while (pos < content.size() && IsSpace(content[pos]))
            ++pos;
        if (pos >= content.size() || content[pos] != '=')
            continue;
        ++pos;
        while (pos < content.size() && IsSpace(content[pos]))
            ++pos;
        if (pos >= content.size())
            return {};
        if (content[pos] == '"' || content[pos] == '\'') {
            const std::size_t close = content.find(content[pos], pos + 1);
            if (close == std::string_view::npos)
                return {};
            return std::string(content.substr(pos + 1, close - pos - 1));
        }
        const std::size_t start = pos;
        while (pos < content.size() && !IsSpace(content[pos]) && content[pos] != ';')
            ++pos;
        return std::string(content.substr(start, pos - start));
    }
    return {};
}

std::optional<Attribute> Prescan::NextAttribute() {
    while (m_pos < m_text.size() && (IsSpace(m_text[m_pos]) || m_text[m_pos] == '/'))
        ++m_pos;
    if (m_pos >= m_text.size() || m_text[m_pos] == '>')
        return std::nullopt;
    Attribute attribute;
    // A name runs to "=" (unless it is the first byte), a space, "/" or ">".
    do {
        attribute.name.push_back(LowerAscii(m_text[m_pos++]));
    } while (m_pos < m_text.size() && m_text[m_pos] != '=' && !IsSpace(m_text[m_pos]) &&
             m_text[m_pos] != '/' && m_text[m_pos] != '>');
    while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
        ++m_pos;
    if (m_pos >= m_text.size())
        return std::nullopt;
    if (m_text[m_pos] != '=')
        return attribute;  // no value
    ++m_pos;
    while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
        ++m_pos;
    if (m_pos >= m_text.size())
        return std::nullopt;
    const char first = m_text[m_pos];
    if (first == '"' || first == '\'') {
        const std::size_t close = m_text.find(first, m_pos + 1);
        if (close == std::string_view::npos) {
            m_pos = m_text.size();
            return std::nullopt;
        }
        attribute.value = std::string(m_text.substr(m_pos + 1, close - m_pos - 1));
        m_pos = close + 1;
        return attribute;
    }
    const std::size_t start = m_pos;
    while (m_pos < m_text.size() && !IsSpace(m_text[m_pos]) && m_text[m_pos] != '>')
        ++m_pos;
    if (m_pos >= m_text.size())
        return std::nullopt;
    attribute.value = std::string(m_text.substr(start, m_pos - start));
    return attribute;
}

std::string Prescan::ReadMeta() {
    bool gotPragma = false;
    std::optional<bool> needPragma;
    std::string charset;
    bool seenHttpEquiv = false;
    bool seenContent = false;
    bool seenCharset = false;
    while (const auto attribute = NextAttribute()) {
        // Only the first of each name counts.
        if (attribute->name == "http-equiv" && !seenHttpEquiv) {
            seenHttpEquiv = true;
            gotPragma = EqualsIgnoringAsciiCase(attribute->value, "content-type");
        } else if (attribute->name == "content" && !seenContent) {
            seenContent = true;
            if (charset.empty()) {
                charset = CharsetInContent(attribute->value);
                if (!charset.empty())
                    needPragma = true;
            }
        } else if (attribute->name == "charset" && !seenCharset) {
            seenCharset = true;
            charset = attribute->value;
            needPragma = false;
        }
    }
    if (!needPragma || (*needPragma && !gotPragma))
        return {};
    std::string name(TrimBlanks(charset));
    if (EqualsIgnoringAsciiCase(name, "UTF-16") || EqualsIgnoringAsciiCase(name, "UTF-16LE") ||
        EqualsIgnoringAsciiCase(name, "UTF-16BE"))
        return "UTF-8";
    return name;
}

void Prescan::SkipRawText(std::string_view name) {
    while (m_pos < m_text.size()) {
        const std::size_t at = m_text.find("</", m_pos);
        if (at == std::string_view::npos) {
            m_pos = m_text.size();
            return;
        }
        m_pos = at;
        if (m_text.size() - at - 2 >= name.size() &&
            EqualsIgnoringAsciiCase(m_text.substr(at + 2, name.size()), name))
            return;
        m_pos = at + 2;
    }
}

std::string Prescan::Run() {
    while (m_pos < m_text.size()) {
        const std::size_t open = m_text.find('<', m_pos);
        if (open == std::string_view::npos)
            return {};
        m_pos = open;
        if (StartsWithIgnoringCase("<!--")) {
            // A comment ends at the first "-->" whose "--" may be the opening's own.
            const std::size_t end = m_text.find("-->", m_pos + 2);
            m_pos = end == std::string_view::npos ? m_text.size() : end + 3;
        } else if (StartsWithIgnoringCase("<meta") && m_pos + 5 < m_text.size() &&
                   (IsSpace(m_text[m_pos + 5]) || m_text[m_pos + 5] == '/')) {
            m_pos += 5;
            std::string charset = ReadMeta();
            if (!charset.empty())
                return charset;
        } else if (m_pos + 1 < m_text.size() &&
                   (IsLetter(m_text[m_pos + 1]) ||
                    (m_text[m_pos + 1] == '/' && m_pos + 2 < m_text.size() && IsLetter(m_text[m_pos + 2])))) {
            // Another tag: its attributes are read and dropped, so that a ">" or "<meta" inside a
            // value is not taken for markup.
            const std::size_t nameStart = ++m_pos;
            while (m_pos < m_text.size() && !IsSpace(m_text[m_pos]) && m_text[m_pos] != '>')
                ++m_pos;
            const std::string_view name = m_text.substr(nameStart, m_pos - nameStart);
            while (NextAttribute()) {
            }
            if (m_pos < m_text.size())
                ++m_pos;  // the ">"
            if (m_skipRawText &&
                (EqualsIgnoringAsciiCase(name, "script") || EqualsIgnoringAsciiCase(name, "style")))
                SkipRawText(name);
        } else if (StartsWithIgnoringCase("<!") || StartsWithIgnoringCase("</") ||
                   StartsWithIgnoringCase("<?")) {
            SkipPast('>');
        } else {
            ++m_pos;
        }
    }
    return {};
}

}  // namespace

std::string PrescanMetaCharset(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string charset = Prescan(text.substr(0, kMetaPrescanBytes), false).Run();
    if (charset.empty() && text.size() > kMetaPrescanBytes)
        charset = Prescan(text, true).Run();
    return charset;
}

}  // namespace fotomanta
