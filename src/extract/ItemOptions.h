#pragma once

#include <string_view>
#include <vector>

#include "extract/ElementSpans.h"
#include "extract/ItemPage.h"

namespace fotomanta {

// The options of the page's option lists (`lists`, as FindItemMarkup finds them) that show a
// picture, in page order: the group from the list's `dt`, the name from the option's `span`, the
// picture from a `background:url(…)` in a style inside the option's `li[data-value]`, full size. A
// protocol-relative picture takes `pageScheme`.
std::vector<ItemOption> ReadListedOptions(std::u16string_view pageText, const std::vector<ElementSpan>& lists,
                                          std::u16string_view pageScheme);

// The picture that a style attribute's `background` or `background-image` names by `url(…)`,
// character references already decoded; empty when it names none.
std::u16string_view BackgroundPicture(std::u16string_view style);

}  // namespace fotomanta
