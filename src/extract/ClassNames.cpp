#include "extract/ClassNames.h"

namespace fotomanta {

bool HasClassName(const HtmlTag& tag, std::u16string_view name) {
    const auto classes = tag.Attribute(u"class");
    return classes && AnyClassName(*classes, [name](std::u16string_view each) { return each == name; });
}

bool HasClassStem(const HtmlTag& tag, std::u16string_view stem) {
    const auto classes = tag.Attribute(u"class");
    return classes && AnyClassName(*classes, [stem](std::u16string_view each) {
               return each.size() > stem.size() + 2 && each.starts_with(stem) &&
                      each.substr(stem.size(), 2) == u"--";
           });
}

bool HasId(const HtmlTag& tag, std::u16string_view id) {
    return tag.Attribute(u"id") == id;
}

}  // namespace fotomanta
