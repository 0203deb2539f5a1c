#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "extract/HtmlTagReader.h"

namespace fotomanta {

// Where one element of a page stands: positions in the page text.
struct ElementSpan {
    // The "<" of its start tag.
    std::size_t start = 0;
    // Behind its start tag, where its content begins.
    std::size_t content = 0;
    // Behind the end tag that closes it, or the end of the text when none does.
    std::size_t end = 0;
};

// Where the element whose start tag `reader` has just read (`startTag`) ends: behind the end tag
// of its name that closes it, elements of that name inside it counted, or the end of `text`.
std::size_t ElementEnd(HtmlTagReader& reader, const HtmlTag& startTag, std::u16string_view text);

}  // namespace fotomanta
