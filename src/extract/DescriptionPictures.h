#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "extract/ElementSpans.h"

namespace fotomanta {

// The description pictures that an item page holds in its descriptions (`descriptions`, as
// FindItemMarkup finds them) by the description rules (see FindDescriptionPictures), in page order,
// each once.
std::vector<std::u16string> ReadPageDescriptionPictures(std::u16string_view pageText,
                                                        const std::vector<ElementSpan>& descriptions,
                                                        std::u16string_view pageScheme);

}  // namespace fotomanta
