#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fotomanta {

// The two addresses that one thumbnail `img` may carry, character references decoded; an absent
// attribute is empty.
struct ThumbnailSource {
    // `data-src`, where lazy-loading pages keep the picture.
    std::u16string dataSrc;
    // `src`, which may be a placeholder or a converted copy.
    std::u16string src;
};

// The `img` elements of the gallery's thumbnails, in page order: those inside `<ul id="J_UlThumb">`,
// and those inside (or themselves of) an element with a class that begins with `PicGallery--` or
// `thumbnailPic--`, as a browser renders today's pages.
std::vector<ThumbnailSource> FindGalleryThumbnails(std::u16string_view pageText);

}  // namespace fotomanta
