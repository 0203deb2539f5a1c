#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace fotomanta {

// One attribute of a tag, its value as written (character references not yet decoded).
struct HtmlAttribute {
    std::u16string_view name;
    std::u16string_view value;
};

// A start or end tag; the views point into the page.
struct HtmlTag {
    std::u16string_view name;
    bool closing = false;
    // Written as <name ... />.
    bool selfClosing = false;
    std::vector<HtmlAttribute> attributes;

    // True when the tag's name is `lowerName`, without regard to case.
    bool Is(std::u16string_view lowerName) const;
    // The value of the first attribute called `lowerName` (any case); nothing when it has none.
    std::optional<std::u16string_view> Attribute(std::u16string_view lowerName) const;
};

// Walks the tags of an HTML page in order, as a browser's tokenizer sees them: text, comments,
// doctypes and the raw text of script, style, textarea and title elements are passed over. Each
// character is looked at a bounded number of times, whatever the markup.
class HtmlTagReader {
public:
    // A reader at the start of `text`.
    explicit HtmlTagReader(std::u16string_view text);
    // A reader of `text` that begins at `position`, as if the markup before it were read.
    HtmlTagReader(std::u16string_view text, std::size_t position);

    // Reads the next tag into `tag`; false at the end of the page (a tag cut off by the end is none).
    bool Next(HtmlTag& tag);
    // Where the last tag read begins (its "<").
    std::size_t TagStart() const noexcept { return m_tagStart; }
    // Where the next read begins: behind the last tag read, or behind a raw-text element's text.
    std::size_t Position() const noexcept { return m_position; }

private:
    bool ReadStartTag(HtmlTag& tag);
    bool ReadEndTag(HtmlTag& tag);
    // Moves behind the next `>` (or to the end).
    void SkipPast(char16_t c);
    // Moves to the end tag of a raw-text element such as <script>.
    void SkipRawText(std::u16string_view lowerName);

    std::u16string_view m_text;
    std::size_t m_position = 0;
    std::size_t m_tagStart = 0;
};

}  // namespace fotomanta
