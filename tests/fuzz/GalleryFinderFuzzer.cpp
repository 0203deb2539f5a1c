// Runs the gallery finder on arbitrary page text. The first input line is the page's scheme; the
// rest is the page, one code unit per byte, except that 0xFE followed by two bytes stands for any
// UTF-16 code unit (so unpaired surrogates and Chinese text occur too).
#include <string>
#include <unordered_set>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "common/Utf.h"
#include "extract/FindGallery.h"
#include "extract/GalleryAddress.h"

namespace {

bool IsSpaceOrControl(char16_t c) {
    return c <= 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

void CheckAddress(const std::u16string& address, std::u16string_view scheme) {
    FUZZ_CHECK(address.starts_with(u"http://") || address.starts_with(u"https://"));
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char16_t c = address[i];
        FUZZ_CHECK(!IsSpaceOrControl(c));
        if (fotomanta::IsHighSurrogate(c)) {
            FUZZ_CHECK(i + 1 < address.size() && fotomanta::IsLowSurrogate(address[i + 1]));
            ++i;
        } else {
            FUZZ_CHECK(!fotomanta::IsLowSurrogate(c));
        }
    }
    // Already full size and absolute: the rule changes it no further.
    FUZZ_CHECK(fotomanta::GalleryAddress(address, scheme) == address);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = fotomanta::fuzz::SplitAtFirstLine(data, size);
    const std::u16string scheme(input.head.begin(), input.head.end());
    const std::u16string page = fotomanta::fuzz::PageText(input.rest);
    const fotomanta::Gallery gallery = fotomanta::FindGallery(page, scheme);

    FUZZ_CHECK(!gallery.pictures.empty() || gallery.options.empty());  // no options without a gallery
    std::unordered_set<std::u16string> seen;
    for (const std::u16string& picture : gallery.pictures) {
        CheckAddress(picture, scheme);
        FUZZ_CHECK(seen.insert(picture).second);
    }
    for (const std::u16string& option : gallery.options) {
        CheckAddress(option, scheme);
        FUZZ_CHECK(seen.insert(option).second);  // once, and not among the pictures
    }
    // Every address comes out of the page; the scheme given to protocol-relative ones is the most added.
    for (const auto* list : {&gallery.pictures, &gallery.options}) {
        for (const std::u16string& address : *list)
            FUZZ_CHECK(address.size() <= page.size() + 6);
    }
    return 0;
}
