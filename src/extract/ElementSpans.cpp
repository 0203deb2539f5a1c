#include "extract/ElementSpans.h"

#include <algorithm>
#include <array>

#include "common/AsciiCase.h"
#include "extract/GalleryText.h"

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

}  // namespace fotomanta
