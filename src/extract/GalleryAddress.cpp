#include "extract/GalleryAddress.h"

#include <array>

#include "common/AsciiCase.h"
#include "common/Utf.h"
#include "extract/GalleryText.h"
#include "extract/HttpAddress.h"

namespace fotomanta {
namespace {

constexpr std::array<std::u16string_view, 5> kPictureExtensions{u".jpg", u".jpeg", u".png", u".gif",
                                                                u".webp"};

bool EndsWithPictureExtension(std::u16string_view text) {
    for (const std::u16string_view extension : kPictureExtensions) {
        if (EndsWithIgnoringAsciiCase(text, extension))
            return true;
    }
    return false;
}

// True for `_` + letters and digits + a picture extension, such as `_60x60q90.jpg` or `_.webp`.
bool IsSizeSuffix(std::u16string_view tail) {
    if (tail.empty() || tail[0] != u'_')
        return false;
    const std::size_t dot = tail.find(u'.');
    if (dot == std::u16string_view::npos)
        return false;
    for (std::size_t i = 1; i < dot; ++i) {
        if (!IsAsciiAlphanumeric(tail[i]))
            return false;
    }
    const std::u16string_view extension = tail.substr(dot);
    for (const std::u16string_view known : kPictureExtensions) {
        if (EqualsIgnoringAsciiCase(extension, known))
            return true;
    }
    return false;
}

// True when the text holds no forbidden character and every surrogate has its partner.
bool IsCleanAddressText(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsForbiddenInAddress(c))
            return false;
        if (IsHighSurrogate(c)) {
            if (i + 1 >= text.size() || !IsLowSurrogate(text[i + 1]))
                return false;
            ++i;
        } else if (IsLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

std::u16string_view TrimHtmlSpace(std::u16string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (IsHtmlSpace(text[begin]) || text[begin] == 0x0B))
        ++begin;
    while (end > begin && (IsHtmlSpace(text[end - 1]) || text[end - 1] == 0x0B))
        --end;
    return text.substr(begin, end - begin);
}

}  // namespace

std::u16string FullSizePicture(std::u16string_view address) {
    std::size_t queryAt = 0;
    while (queryAt < address.size() && address[queryAt] != u'?' && address[queryAt] != u'#')
        ++queryAt;
    std::u16string_view path = address.substr(0, queryAt);
    const std::u16string_view rest = address.substr(queryAt);
    const std::size_t lastSlash = path.rfind(u'/');
    const std::size_t nameStart = lastSlash == std::u16string_view::npos ? 0 : lastSlash + 1;
    // Each pass takes off one suffix, which is short, and looks no further back than the last "_" in
    // the file name, so the passes together read the name about once.
    for (;;) {
        const std::size_t underscore = path.rfind(u'_');
        if (underscore == std::u16string_view::npos || underscore < nameStart)
            break;
        if (!IsSizeSuffix(path.substr(underscore)) || !EndsWithPictureExtension(path.substr(0, underscore)))
            break;
        path = path.substr(0, underscore);
    }
    std::u16string result(path);
    result.append(rest);
    return result;
}

std::optional<std::u16string> GalleryAddress(std::u16string_view entry, std::u16string_view pageScheme) {
    const std::u16string_view text = TrimHtmlSpace(entry);
    const auto address =
        AbsoluteHttpAddress(text, EqualsIgnoringAsciiCase(pageScheme, u"http") ? u"http:" : u"https:");
    if (!address || !IsCleanAddressText(*address))
        return std::nullopt;
    return FullSizePicture(*address);
}

}  // namespace fotomanta
