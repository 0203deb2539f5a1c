#include "extract/ElementSpans.h"

#include <algorithm>
#include <array>

#include "extract/GalleryText.h"
#include "extract/UnitSearch.h"

namespace fotomanta {
namespace {

// Elements that have no content and no end tag.
constexpr std::array<std::u16string_view, 14> kVoidElements{u"area",  u"base",   u"br",    u"col",  u"embed",
                                                            u"hr",    u"img",    u"input", u"link", u"meta",
                                                            u"param", u"source", u"track", u"wbr"};

bool IsVoid(const HtmlTag& tag) {
    return std::any_of(kVoidElements.begin(), kVoidElements.end(),
                       [&tag](std::u16string_view name) { return tag.Is(name); });
}

constexpr bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace

std::size_t ElementEnd(HtmlTagReader& reader, const HtmlTag& startTag, std::u16string_view text) {
    if (startTag.selfClosing || IsVoid(startTag))
        return reader.Position();
    const std::u16string_view name = startTag.name;
    std::size_t depth = 1;
    HtmlTag tag;
    while (reader.Next(tag)) {
        if (!EqualsIgnoringAsciiCase(tag.name, name))
            continue;
        if (!tag.closing) {
            if (!tag.selfClosing)
                ++depth;
        } else if (--depth == 0) {
            return reader.Position();
        }
    }
    return text.size();
}

std::vector<ElementSpan> FindElements(std::u16string_view text, std::u16string_view word,
                                      const std::function<bool(const HtmlTag&)>& isElement) {
    std::vector<ElementSpan> spans;
    // Nothing before `floor` is looked at again.
    std::size_t floor = 0;
    for (std::size_t at = FindWord(text, word, 0); at != std::u16string_view::npos;
         at = FindWord(text, word, floor)) {
        // The tag that holds the word begins at the nearest "<" before it, with no ">" between.
        const std::size_t lowest = floor;
        std::size_t open = at;
        while (open > lowest && text[open - 1] != u'<' && text[open - 1] != u'>')
            --open;
        floor = at + word.size();
        if (open == 0 || text[open - 1] != u'<' || !IsAsciiLetter(text[open]))
            continue;
        --open;
        HtmlTagReader reader(text, open);
        HtmlTag tag;
        if (!reader.Next(tag))
            break;  // the tag runs to the end of the text
        floor = std::max(floor, reader.Position());
        if (!isElement(tag))
            continue;
        const std::size_t content = reader.Position();
        const std::size_t end = ElementEnd(reader, tag, text);
        spans.push_back({open, content, end});
        floor = std::max(floor, end);
    }
    return spans;
}

std::vector<ElementSpan> OutermostSpans(std::vector<ElementSpan> a, const std::vector<ElementSpan>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end(),
              [](const ElementSpan& x, const ElementSpan& y) { return x.start < y.start; });
    std::vector<ElementSpan> kept;
    for (const ElementSpan& span : a) {
        if (kept.empty() || span.start >= kept.back().end)
            kept.push_back(span);
    }
    return kept;
}

}  // namespace fotomanta
