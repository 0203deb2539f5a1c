#pragma once

#include <string>
#include <string_view>

#include "extract/ElementSpans.h"
#include "extract/ItemPage.h"

namespace fotomanta {

// Reads a 1688 offer page into `page`: the data object handed to `window.context = (function…)(…,
// {…})`, its fields found by name at any depth (offerImgList, else mainImage; skuProps with prop,
// name and imageUrl; detailUrl; subject; offerId; video.videoUrl with its coverUrl and duration), else, for
// the gallery, the rendered page's `img.od-gallery-img`. The title falls back to the page's `title` (`title`,
// as FindItemMarkup finds it) without " - 阿里巴巴". False when the page holds neither data nor gallery.
bool ReadAlibabaOffer(std::u16string_view pageText, std::u16string_view pageScheme, const ElementSpan& title,
                      ItemPage& page);

// A 1688 picture address at full size: without the size suffixes of GalleryAddress and without
// the server's `.220x220` or `_220x220` in front of the extension (`…cib.220x220.jpg` → `…cib.jpg`).
std::u16string FullSizeOfferPicture(std::u16string_view address);

}  // namespace fotomanta
