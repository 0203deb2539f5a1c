#include "extract/ItemMarkup.h"

#include <algorithm>
#include <array>

#include "common/AsciiCase.h"
#include "extract/ClassNames.h"
#include "extract/GalleryText.h"
#include "extract/HtmlTagReader.h"
#include "extract/UnitSearch.h"

namespace fotomanta {
namespace {

constexpr bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The elements whose text is no markup, which the tag reader passes over as a whole.
constexpr std::array<std::u16string_view, 4> kRawTextElements{u"script", u"style", u"textarea", u"title"};

bool IsOptionList(const HtmlTag& tag) {
    return tag.Is(u"dl") && (HasClassName(tag, u"tb-prop") || HasClassName(tag, u"tm-sale-prop"));
}

bool IsDescription(const HtmlTag& tag) {
    return tag.Is(u"div") && (HasId(tag, u"J_DivItemDesc") || HasClassName(tag, u"desc-root"));
}

bool IsDescriptionSection(const HtmlTag& tag) {
    return tag.Is(u"div") && HasId(tag, u"description");
}

bool IsMallDescription(const HtmlTag& tag) {
    return tag.Is(u"div") && HasClassName(tag, u"ke-post");
}

// The descriptions inside the mall's #description, whose start tag `reader` has just read: its
// `div.ke-post` (and any of the other descriptions), outermost only. Returns where it ends.
std::size_t ReadDescriptionSection(std::u16string_view text, HtmlTagReader& reader, const HtmlTag& section,
                                   std::vector<ElementSpan>& descriptions) {
    const std::u16string_view name = section.name;
    std::size_t depth = 1;
    HtmlTag tag;
    while (reader.Next(tag)) {
        if (tag.closing) {
            if (EqualsIgnoringAsciiCase(tag.name, name) && --depth == 0)
                return reader.Position();
            continue;
        }
        if (IsMallDescription(tag) || IsDescription(tag)) {
            const std::size_t start = reader.TagStart();
            const std::size_t content = reader.Position();
            const std::size_t end = ElementEnd(reader, tag, text);
            descriptions.push_back({start, content, end});
            continue;  // the element's end tags have been read with it
        }
        if (EqualsIgnoringAsciiCase(tag.name, name) && !tag.selfClosing)
            ++depth;
    }
    return text.size();
}

}  // namespace

ItemMarkup FindItemMarkup(std::u16string_view pageText) {
    ItemMarkup markup;
    HtmlTag tag;
    std::size_t from = 0;
    while (from < pageText.size()) {
        const std::size_t open = FindUnit(pageText, u'<', from);
        if (open == std::u16string_view::npos || open + 1 >= pageText.size())
            break;
        from = open + 1;
        const char16_t first = LowerAscii(pageText[open + 1]);
        if (first == u'!' && pageText.substr(open + 1).starts_with(u"!--")) {
            const std::size_t end = FindWord(pageText, u"-->", open + 2);
            from = end == std::u16string_view::npos ? pageText.size() : end + 3;
            continue;
        }
        // Most tags are none of those read here: their first letter tells.
        if (first != u'd' && first != u's' && first != u't')
            continue;
        std::size_t nameEnd = open + 1;
        while (nameEnd < pageText.size() && IsAsciiAlphanumeric(pageText[nameEnd]))
            ++nameEnd;
        const std::u16string_view name = pageText.substr(open + 1, nameEnd - open - 1);
        const bool rawText =
            std::any_of(kRawTextElements.begin(), kRawTextElements.end(),
                        [name](std::u16string_view raw) { return EqualsIgnoringAsciiCase(name, raw); });
        if (!rawText && !EqualsIgnoringAsciiCase(name, u"dl") && !EqualsIgnoringAsciiCase(name, u"div"))
            continue;
        HtmlTagReader reader(pageText, open);
        if (!reader.Next(tag))
            break;  // the tag runs to the end of the page
        from = reader.Position();
        if (rawText) {
            if (tag.Is(u"title") && markup.title.end == 0) {
                // The reader stops at the title's end tag; its content begins behind the start tag.
                markup.title = {open, FindUnit(pageText, u'>', open) + 1, reader.Position()};
            }
            continue;
        }
        if (IsOptionList(tag)) {
            const std::size_t content = reader.Position();
            from = ElementEnd(reader, tag, pageText);
            markup.optionLists.push_back({open, content, from});
        } else if (IsDescription(tag)) {
            const std::size_t content = reader.Position();
            from = ElementEnd(reader, tag, pageText);
            markup.descriptions.push_back({open, content, from});
        } else if (IsDescriptionSection(tag)) {
            from = ReadDescriptionSection(pageText, reader, tag, markup.descriptions);
        }
    }
    return markup;
}

}  // namespace fotomanta
