#pragma once

#include <string_view>
#include <vector>

#include "extract/ElementSpans.h"

namespace fotomanta {

// The elements of an item page that hold its options and its description, in page order.
struct ItemMarkup {
    // The option lists: `dl` elements of class tb-prop (the shop's) or tm-sale-prop (the mall's).
    std::vector<ElementSpan> optionLists;
    // The descriptions: the shop's `div#J_DivItemDesc`, today's `div.desc-root`, and the mall's
    // `div.ke-post` inside `div#description`; outermost only.
    std::vector<ElementSpan> descriptions;
    // The page's first `title`; its end is where the end tag begins. Empty when it has none.
    ElementSpan title;
};

// Finds them, and the title, in one pass over the page's tags that reads the attributes of `dl` and `div`
// tags only and passes over comments and the text of script, style, textarea and title elements.
ItemMarkup FindItemMarkup(std::u16string_view pageText);

}  // namespace fotomanta
