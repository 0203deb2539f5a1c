#include "extract/PictureSection.h"

#include <cstring>

#include "common/Utf.h"
#include "extract/TextOperations.h"

namespace fotomanta {
namespace {

// Byte offset of the leftmost occurrence of needle in haystack at or after from; npos when absent.
std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t from) {
    if (needle.empty() || from > haystack.size()) {
        return std::string_view::npos;
    }
    const void* found = memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    return found == nullptr ? std::string_view::npos
                            : static_cast<std::size_t>(static_cast<const char*>(found) - haystack.data());
}

}  // namespace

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

std::string_view PictureSectionBytes(std::string_view utf8Page, std::u16string_view endMarker) {
    // The markers are ASCII, and UTF-8 keeps every ASCII code unit as the same single byte in the same
    // order, so the leftmost occurrence found in the bytes is the leftmost occurrence in the code units,
    // and the bytes between the markers are exactly the converted section that CutOutPictureSection gives.
    const std::size_t start = FindBytes(utf8Page, Utf16ToUtf8(kStartMarker), 0);
    if (start != std::string_view::npos) {
        utf8Page.remove_prefix(start);
    }
    const std::size_t end = FindBytes(utf8Page, Utf16ToUtf8(endMarker), 0);
    if (end != std::string_view::npos) {
        utf8Page = utf8Page.substr(0, end);
    }
    return utf8Page;
}

}  // namespace fotomanta
