#include "extract/HtmlTagReader.h"

#include <array>

#include "common/AsciiCase.h"
#include "extract/GalleryText.h"
#include "extract/UnitSearch.h"

namespace fotomanta {
namespace {

constexpr bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Elements whose content is text up to their end tag, never markup.
constexpr std::array<std::u16string_view, 4> kRawTextElements{u"script", u"style", u"textarea", u"title"};

}  // namespace

bool HtmlTag::Is(std::u16string_view lowerName) const {
    return EqualsIgnoringAsciiCase(name, lowerName);
}

std::optional<std::u16string_view> HtmlTag::Attribute(std::u16string_view lowerName) const {
    for (const HtmlAttribute& attribute : attributes) {
        if (EqualsIgnoringAsciiCase(attribute.name, lowerName))
            return attribute.value;
    }
    return std::nullopt;
}

HtmlTagReader::HtmlTagReader(std::u16string_view text) : m_text(text) {}

HtmlTagReader::HtmlTagReader(std::u16string_view text, std::size_t position)
    : m_text(text), m_position(position < text.size() ? position : text.size()) {}

void HtmlTagReader::SkipPast(char16_t c) {
    const std::size_t at = FindUnit(m_text, c, m_position);
    m_position = at == std::u16string_view::npos ? m_text.size() : at + 1;
}

void HtmlTagReader::SkipRawText(std::u16string_view lowerName) {
    while (m_position < m_text.size()) {
        const std::size_t at = FindWord(m_text, u"</", m_position);
        if (at == std::u16string_view::npos) {
            m_position = m_text.size();
            return;
        }
        const std::size_t nameEnd = at + 2 + lowerName.size();
        if (nameEnd <= m_text.size() &&
            EqualsIgnoringAsciiCase(m_text.substr(at + 2, lowerName.size()), lowerName) &&
            (nameEnd == m_text.size() || IsHtmlSpace(m_text[nameEnd]) || m_text[nameEnd] == u'/' ||
             m_text[nameEnd] == u'>')) {
            m_position = at;
            return;
        }
        m_position = at + 2;
    }
}

bool HtmlTagReader::ReadEndTag(HtmlTag& tag) {
    const std::size_t nameStart = m_position;
    while (m_position < m_text.size() && !IsHtmlSpace(m_text[m_position]) && m_text[m_position] != u'/' &&
           m_text[m_position] != u'>')
        ++m_position;
    tag.name = m_text.substr(nameStart, m_position - nameStart);
    tag.closing = true;
    tag.selfClosing = false;
    tag.attributes.clear();
    const std::size_t end = FindUnit(m_text, u'>', m_position);
    if (end == std::u16string_view::npos) {
        m_position = m_text.size();
        return false;
    }
    m_position = end + 1;
    return true;
}

bool HtmlTagReader::ReadStartTag(HtmlTag& tag) {
    const std::size_t nameStart = m_position;
    while (m_position < m_text.size() && !IsHtmlSpace(m_text[m_position]) && m_text[m_position] != u'/' &&
           m_text[m_position] != u'>')
        ++m_position;
    tag.name = m_text.substr(nameStart, m_position - nameStart);
    tag.closing = false;
    tag.selfClosing = false;
    tag.attributes.clear();
    while (m_position < m_text.size()) {
        const char16_t c = m_text[m_position];
        if (IsHtmlSpace(c)) {
            ++m_position;
            continue;
        }
        if (c == u'>') {
            ++m_position;
            return true;
        }
        if (c == u'/') {
            ++m_position;
            if (m_position < m_text.size() && m_text[m_position] == u'>') {
                tag.selfClosing = true;
                ++m_position;
                return true;
            }
            continue;
        }
        // An attribute name runs to a space, "/", ">" or "="; a leading "=" belongs to it.
        const std::size_t attributeStart = m_position++;
        while (m_position < m_text.size()) {
            const char16_t n = m_text[m_position];
            if (IsHtmlSpace(n) || n == u'/' || n == u'>' || n == u'=')
                break;
            ++m_position;
        }
        HtmlAttribute attribute{m_text.substr(attributeStart, m_position - attributeStart), {}};
        std::size_t look = m_position;
        while (look < m_text.size() && IsHtmlSpace(m_text[look]))
            ++look;
        if (look < m_text.size() && m_text[look] == u'=') {
            m_position = look + 1;
            while (m_position < m_text.size() && IsHtmlSpace(m_text[m_position]))
                ++m_position;
            if (m_position < m_text.size() && (m_text[m_position] == u'"' || m_text[m_position] == u'\'')) {
                const char16_t quote = m_text[m_position++];
                const std::size_t close = FindUnit(m_text, quote, m_position);
                if (close == std::u16string_view::npos) {
                    m_position = m_text.size();
                    return false;
                }
                attribute.value = m_text.substr(m_position, close - m_position);
                m_position = close + 1;
            } else {
                const std::size_t valueStart = m_position;
                while (m_position < m_text.size() && !IsHtmlSpace(m_text[m_position]) &&
                       m_text[m_position] != u'>')
                    ++m_position;
                attribute.value = m_text.substr(valueStart, m_position - valueStart);
            }
        }
        tag.attributes.push_back(attribute);
    }
    return false;
}

bool HtmlTagReader::Next(HtmlTag& tag) {
    while (m_position < m_text.size()) {
        const std::size_t open = FindUnit(m_text, u'<', m_position);
        if (open == std::u16string_view::npos || open + 1 >= m_text.size()) {
            m_position = m_text.size();
            return false;
        }
        m_position = open + 1;
        m_tagStart = open;
        const char16_t c = m_text[m_position];
        if (IsAsciiLetter(c)) {
            if (!ReadStartTag(tag))
                return false;
            for (const std::u16string_view raw : kRawTextElements) {
                if (tag.Is(raw) && !tag.selfClosing) {
                    SkipRawText(raw);
                    break;
                }
            }
            return true;
        }
        if (c == u'/' && m_position + 1 < m_text.size() && IsAsciiLetter(m_text[m_position + 1])) {
            ++m_position;
            return ReadEndTag(tag);
        }
        if (c == u'!' && m_text.substr(m_position).starts_with(u"!--")) {
            // A comment ends at the first "-->" behind its opening ("<!-->" ends at once).
            const std::size_t end = FindWord(m_text, u"-->", m_position + 1);
            m_position = end == std::u16string_view::npos ? m_text.size() : end + 3;
            continue;
        }
        if (c == u'!' || c == u'?' || c == u'/') {
            SkipPast(u'>');  // a doctype, a processing instruction or a bogus comment
            continue;
        }
        // A "<" that begins no tag is text.
    }
    return false;
}

}  // namespace fotomanta
