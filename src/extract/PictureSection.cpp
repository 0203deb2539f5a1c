#include "extract/PictureSection.h"

#include "extract/TextOperations.h"

namespace fotomanta {

std::u16string SelectEndMarker(std::u16string_view address) {
    return std::u16string(FindPosition(kShopTestText, address) != 0 ? kShopEndMarker : kOtherEndMarker);
}

std::u16string CutOutPictureSection(std::u16string pageText, std::u16string_view endMarker) {
    // Absent (0) or at the front (1) gives a count of -1 or 0, which removes nothing.
    const std::int32_t start = FindPosition(kStartMarker, pageText);
    DeleteRange(pageText, 1, start - 1);
    // An end marker that stood only in front of the start marker is gone now and is not found.
    const std::int32_t end = FindPosition(endMarker, pageText);
    if (end != 0) {
        const auto length = static_cast<std::int32_t>(pageText.size());
        DeleteRange(pageText, end, length - end + 1);
    }
    return pageText;
}

std::u16string_view PictureSectionView(std::u16string_view pageText, std::u16string_view endMarker) {
    const std::int32_t start = FindPosition(kStartMarker, pageText);
    if (start > 1) {
        pageText.remove_prefix(static_cast<std::size_t>(start - 1));
    }
    const std::int32_t end = FindPosition(endMarker, pageText);
    if (end != 0) {
        pageText = pageText.substr(0, static_cast<std::size_t>(end - 1));
    }
    return pageText;
}

}  // namespace fotomanta
