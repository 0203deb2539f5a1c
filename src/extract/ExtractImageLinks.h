#pragma once

#include <string_view>

#include "extract/ImageLinkList.h"
#include "extract/ImageLinkPattern.h"

namespace fotomanta {

// Appends every picture address of the page's picture section to the list, in page order.
void ExtractImageLinks(const ImageLinkPattern& pattern, std::u16string_view address,
                       std::u16string_view pageText, ImageLinkList& list);

}  // namespace fotomanta
