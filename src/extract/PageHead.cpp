#include "extract/PageHead.h"

#include "common/AsciiCase.h"
#include "extract/ClassNames.h"
#include "extract/HtmlEntities.h"
#include "extract/HtmlTagReader.h"

namespace fotomanta {
namespace {

void TakeOnce(std::u16string& field, std::optional<std::u16string_view> value) {
    if (field.empty() && value)
        field = DecodeHtmlEntities(*value);
}

}  // namespace

PageHead ReadPageHead(std::u16string_view pageText) {
    PageHead head;
    HtmlTagReader reader(pageText);
    HtmlTag tag;
    while (reader.Next(tag)) {
        if (tag.closing)
            continue;
        if (tag.Is(u"body"))
            break;
        if (tag.Is(u"link")) {
            bool canonical = false;
            if (const auto rel = tag.Attribute(u"rel"))
                canonical = AnyClassName(*rel, [](std::u16string_view name) {
                    return EqualsIgnoringAsciiCase(name, u"canonical");
                });
            if (canonical)
                TakeOnce(head.canonical, tag.Attribute(u"href"));
        } else if (tag.Is(u"meta")) {
            const auto property = tag.Attribute(u"property");
            if (property && *property == u"og:url")
                TakeOnce(head.ogUrl, tag.Attribute(u"content"));
            else if (property && *property == u"og:title")
                TakeOnce(head.ogTitle, tag.Attribute(u"content"));
        }
    }
    return head;
}

}  // namespace fotomanta
