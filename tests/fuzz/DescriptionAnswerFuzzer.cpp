// Reads description answers from arbitrary bytes, as a hostile server could send them, as each
// shop's, then the pictures of the description. The first input line is the description's address (which
// names the charset); the rest is the answer.
#include <span>
#include <string>
#include <unordered_set>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "common/Error.h"
#include "extract/DescriptionAnswer.h"
#include "extract/GalleryAddress.h"

namespace {

void CheckAnswer(std::span<const std::uint8_t> answer, std::u16string_view address, fotomanta::Shop shop) {
    std::u16string html;
    try {
        html = fotomanta::ReadShopDescriptionAnswer(answer, address, shop);
    } catch (const fotomanta::Error& error) {
        FUZZ_CHECK(!error.Message().empty());
        return;
    }
    // The string is no longer than the answer, whose every byte is at most one code unit.
    FUZZ_CHECK(html.size() <= answer.size());
    std::unordered_set<std::u16string> seen;
    for (const std::u16string& picture : fotomanta::FindDescriptionPictures(html, u"https")) {
        FUZZ_CHECK(picture.starts_with(u"http://") || picture.starts_with(u"https://"));
        FUZZ_CHECK(picture.find(u'?') == std::u16string::npos);
        FUZZ_CHECK(fotomanta::GalleryAddress(picture, u"https") == picture);
        FUZZ_CHECK(seen.insert(picture).second);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = fotomanta::fuzz::SplitAtFirstLine(data, size);
    const std::u16string address(input.head.begin(), input.head.end());
    const std::span<const std::uint8_t> answer(reinterpret_cast<const std::uint8_t*>(input.rest.data()),
                                               input.rest.size());
    // Every answer as each shop's: Taobao's script, 1688's script or HTML, AliExpress's HTML.
    for (const fotomanta::Shop shop :
         {fotomanta::Shop::Taobao, fotomanta::Shop::Alibaba1688, fotomanta::Shop::AliExpress})
        CheckAnswer(answer, address, shop);
    return 0;
}
