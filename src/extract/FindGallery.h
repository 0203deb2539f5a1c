#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fotomanta {

// An item's pictures as today's shop pages list them: full-size addresses, each once.
struct Gallery {
    // The main pictures, in gallery order.
    std::vector<std::u16string> pictures;
    // The pictures of the item's options (colours, sizes), none of them among `pictures`.
    std::vector<std::u16string> options;
};

// Finds the item gallery of `pageText`: the page's own picture list in its inline scripts, else
// the gallery's thumbnails made full size. A protocol-relative address takes `pageScheme`
// ("http" or "https"). No gallery: both lists empty.
Gallery FindGallery(std::u16string_view pageText, std::u16string_view pageScheme);

}  // namespace fotomanta
