#include "extract/ClassNames.h"

namespace fotomanta {

bool HasClassName(const HtmlTag& tag, std::u16string_view name) {
    const auto classes = tag.Attribute(u"class");
    return classes && AnyClassName(*classes, [name](std::u16string_view each) { return each == name; });
}

bool HasId(const HtmlTag& tag, std::u16string_view id) {
    return tag.Attribute(u"id") == id;
}

}  // namespace fotomanta
