#pragma once

#include <string_view>

#include "extract/GalleryText.h"
#include "extract/HtmlTagReader.h"

namespace fotomanta {

// Calls `visit` with each name of a class attribute's value (names are parted by HTML white space);
// stops early when `visit` returns true, and then returns true.
template <typename Visit>
bool AnyClassName(std::u16string_view classes, Visit visit) {
    std::size_t pos = 0;
    while (pos < classes.size()) {
        while (pos < classes.size() && IsHtmlSpace(classes[pos]))
            ++pos;
        const std::size_t start = pos;
        while (pos < classes.size() && !IsHtmlSpace(classes[pos]))
            ++pos;
        if (pos > start && visit(classes.substr(start, pos - start)))
            return true;
    }
    return false;
}

// True when `tag`'s class attribute holds the name `name` (case counts, as in a browser's selectors).
bool HasClassName(const HtmlTag& tag, std::u16string_view name);

// True when `tag`'s class attribute holds a name built from CSS modules whose part before `--` is
// `stem`, as `valueItem--smR4pNt4` is of `valueItem` (the rest is a build hash).
bool HasClassStem(const HtmlTag& tag, std::u16string_view stem);

// True when `tag`'s id attribute is `id`.
bool HasId(const HtmlTag& tag, std::u16string_view id);

}  // namespace fotomanta
