#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// Its presence in the item page address chooses the shop's end marker.
inline constexpr std::u16string_view kShopTestText = u"taobao";
// The front of the picture section.
inline constexpr std::u16string_view kStartMarker = u"tb-pic tb-s40";
// The end marker of the shop's own pages.
inline constexpr std::u16string_view kShopEndMarker = u"tb-share-opt";
// The end marker of every other page.
inline constexpr std::u16string_view kOtherEndMarker = u"J_SharePopupTrigger";

// The end marker for an item page address, taken exactly as typed.
std::u16string SelectEndMarker(std::u16string_view address);

// The picture section of a page in UTF-8: from its first start marker up to just before the first end
// marker behind it, each side left open when its marker is absent. The extraction cuts with this, as a
// view into the page that it has converted once.
std::string_view PictureSectionBytes(std::string_view utf8Page, std::u16string_view endMarker);

// The same section of the UTF-16 page, cut in the plainest way, with the text operations FindPosition
// and DeleteRange. Not used by the extraction: it is the tests' and the fuzzer's reference, which
// PictureSectionBytes must match on every page.
std::u16string CutOutPictureSection(std::u16string pageText, std::u16string_view endMarker);

}  // namespace fotomanta
