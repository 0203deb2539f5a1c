#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fotomanta {

// The description pictures that an item page holds, by the description rules (see
// FindDescriptionPictures), from the shop's `#J_DivItemDesc`, the mall's `div.ke-post` within
// `#description` and today's `.desc-root`, in page order, each once.
std::vector<std::u16string> FindPageDescriptionPictures(std::u16string_view pageText,
                                                        std::u16string_view pageScheme);

}  // namespace fotomanta
