#include "extract/HttpAddress.h"

#include "common/AsciiCase.h"
#include "extract/GalleryText.h"

namespace fotomanta {

bool IsForbiddenInAddress(char16_t c) {
    return IsControl(c) || IsUnicodeSpace(c) || c == u'"' || c == u'<' || c == u'>' || c == u'\\';
}

std::optional<std::u16string> AbsoluteHttpAddress(std::u16string_view text,
                                                  std::u16string_view relativeScheme) {
    std::u16string address;
    std::u16string_view afterScheme;
    if (text.starts_with(u"//")) {
        address = relativeScheme;
        afterScheme = text;
    } else if (StartsWithIgnoringAsciiCase(text, u"http://")) {
        address = u"http:";
        afterScheme = text.substr(5);
    } else if (StartsWithIgnoringAsciiCase(text, u"https://")) {
        address = u"https:";
        afterScheme = text.substr(6);
    } else {
        return std::nullopt;  // another scheme (data:, javascript:, file:), a relative path or no address
    }
    // `afterScheme` begins with "//"; a host must follow.
    if (afterScheme.size() < 3 || afterScheme[2] == u'/' || afterScheme[2] == u'?' || afterScheme[2] == u'#')
        return std::nullopt;
    address.append(afterScheme);
    return address;
}

}  // namespace fotomanta
