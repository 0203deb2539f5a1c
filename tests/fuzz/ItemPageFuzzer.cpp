// Reads the whole item of arbitrary page text: option lists, descriptions, the description's
// address, id, title, shop, video and the sign-in check, of every shop's layout. The first input line is the
// page's scheme; the rest is the page, as the gallery finder's fuzzer reads it (0xFE and two bytes for any
// UTF-16 code unit).
#include <string>
#include <unordered_set>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "common/Utf.h"
#include "extract/GalleryAddress.h"
#include "extract/ItemPage.h"

namespace {

// A picture as the finders give it: absolute, clean, already full size. 1688's and AliExpress's
// rules take off more than GalleryAddress does (a few rounds of `.220x220`, `_.avif`); there it is
// clean and absolute.
void CheckPicture(const std::u16string& address, std::u16string_view scheme, std::size_t pageSize,
                  bool ownRule) {
    FUZZ_CHECK(address.starts_with(u"http://") || address.starts_with(u"https://"));
    if (ownRule)
        FUZZ_CHECK(fotomanta::GalleryAddress(address, scheme).has_value());
    else
        FUZZ_CHECK(fotomanta::GalleryAddress(address, scheme) == address);
    FUZZ_CHECK(address.size() <= pageSize + 6);
}

// Text as a reader sees it: no white space at either end, none doubled, no control character.
void CheckPlainText(const std::u16string& text) {
    FUZZ_CHECK(text.empty() || (text.front() != u' ' && text.back() != u' '));
    FUZZ_CHECK(text.find(u"  ") == std::u16string::npos);
    for (const char16_t c : text)
        FUZZ_CHECK(c >= 0x20 && c != 0x7F && c != 0xA0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = fotomanta::fuzz::SplitAtFirstLine(data, size);
    const std::u16string scheme(input.head.begin(), input.head.end());
    const std::u16string page = fotomanta::fuzz::PageText(input.rest);
    const fotomanta::ItemPage item = fotomanta::ReadItemPage(page, scheme);

    // Taobao's and Tmall's options are never gallery pictures; 1688's and AliExpress's may be.
    const bool ownRule =
        item.shop == fotomanta::Shop::Alibaba1688 || item.shop == fotomanta::Shop::AliExpress;
    std::unordered_set<std::u16string> seen;
    for (const std::u16string& picture : item.gallery) {
        CheckPicture(picture, scheme, page.size(), ownRule);
        FUZZ_CHECK(seen.insert(picture).second);
    }
    if (ownRule)
        seen.clear();
    for (const fotomanta::ItemOption& option : item.options) {
        CheckPicture(option.address, scheme, page.size(), ownRule);
        FUZZ_CHECK(seen.insert(option.address).second);  // once
        CheckPlainText(option.group);
        CheckPlainText(option.name);
    }
    std::unordered_set<std::u16string> description;
    for (const std::u16string& picture : item.description) {
        CheckPicture(picture, scheme, page.size(), false);
        FUZZ_CHECK(picture.find(u'?') == std::u16string::npos);
        FUZZ_CHECK(description.insert(picture).second);
    }
    FUZZ_CHECK(item.descriptionAddress.empty() || item.descriptionAddress.starts_with(u"https://") ||
               item.descriptionAddress.starts_with(u"http://"));
    FUZZ_CHECK(item.item.size() <= 20);
    for (const char16_t c : item.item)
        FUZZ_CHECK(c >= u'0' && c <= u'9');
    CheckPlainText(item.title);
    FUZZ_CHECK(!item.signInPage || item.gallery.empty());
    FUZZ_CHECK(item.video.empty() || item.video.starts_with(u"https://") ||
               item.video.starts_with(u"http://"));
    return 0;
}
