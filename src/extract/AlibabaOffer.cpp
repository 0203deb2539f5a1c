#include "extract/AlibabaOffer.h"

#include "extract/ClassNames.h"
#include "extract/GalleryAddress.h"
#include "extract/HtmlEntities.h"
#include "extract/PageTitle.h"
#include "extract/PlainText.h"
#include "extract/ShopItemData.h"
#include "extract/UniqueAddresses.h"

namespace fotomanta {
namespace {

// The fields read, the only ones kept of the page's data.
constexpr std::string_view kKeys[] = {"offerImgList", "mainImage", "skuProps", "detailUrl",
                                      "offerId",      "subject",   "video"};

// How many size marks one picture address may carry.
constexpr int kMostSizeRounds = 4;

// The seconds of a duration written in digits; 0 when there are none or too many to be a video's.
std::int64_t SecondsOf(std::u16string_view digits) {
    constexpr std::size_t kMostDigits = 9;
    if (digits.empty() || digits.size() > kMostDigits)
        return 0;
    std::int64_t seconds = 0;
    for (const char16_t c : digits)
        seconds = seconds * 10 + (c - u'0');
    return seconds;
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The length of the `.220x220` or `_220x220` that ends `stem`; 0 when none does.
std::size_t SizeMarkLength(std::u16string_view stem) {
    std::size_t at = stem.size();
    const auto digits = [&] {
        const std::size_t end = at;
        while (at > 0 && IsDigit(stem[at - 1]))
            --at;
        return end - at;
    };
    if (digits() == 0 || at == 0 || (stem[at - 1] != u'x' && stem[at - 1] != u'X'))
        return 0;
    --at;
    if (digits() == 0 || at == 0 || (stem[at - 1] != u'.' && stem[at - 1] != u'_'))
        return 0;
    return stem.size() - at + 1;
}

// The object handed to window.context's function: its last argument.
std::vector<ScriptJson> ContextData(std::u16string_view pageText) {
    std::size_t at = AssignedValue(pageText, u"window.context");
    if (at == std::u16string_view::npos)
        return {};
    if (pageText[at] == u'(') {
        at = ScriptValueEnd(pageText, at);  // the function
        while (at < pageText.size() && IsHtmlSpace(pageText[at]))
            ++at;
        if (at >= pageText.size() || pageText[at] != u'(')
            return {};
        // The arguments before the object are names: window.contextPath.
        ++at;
        while (at < pageText.size() && (IsNameCharacter(pageText[at]) || IsHtmlSpace(pageText[at]) ||
                                        pageText[at] == u'.' || pageText[at] == u','))
            ++at;
    }
    if (at >= pageText.size() || pageText[at] != u'{')
        return {};
    return ReadScriptJson(pageText, at, ScriptValueEnd(pageText, at), kKeys);
}

// The rendered page's gallery: the pictures of its img.od-gallery-img, lazy ones first.
std::vector<std::u16string> RenderedGallery(std::u16string_view pageText, std::u16string_view pageScheme) {
    UniqueAddresses pictures;
    if (pageText.find(u"od-gallery-img") == std::u16string_view::npos)
        return {};
    HtmlTagReader reader(pageText);
    HtmlTag tag;
    while (reader.Next(tag)) {
        if (tag.closing || !tag.Is(u"img") || !HasClassName(tag, u"od-gallery-img"))
            continue;
        for (const std::u16string_view name : {u"data-lazyload-src", u"data-src", u"src"}) {
            const auto value = tag.Attribute(name);
            if (!value || value->empty())
                continue;
            if (auto address = GalleryAddress(DecodeHtmlEntities(*value), pageScheme)) {
                pictures.Add(FullSizeOfferPicture(*address));
                break;
            }
        }
    }
    return pictures.Take();
}

// The main video: the videoUrl of the data's `video`, with its coverUrl and its duration in seconds.
void ReadVideo(const std::vector<ScriptJson>& data, ItemPage& page) {
    std::vector<ScriptJson> videos;
    for (const ScriptJson& piece : data)
        ForEachNamed(piece, "video", [&](const ScriptJson& video) { videos.push_back(video); });
    page.video = NamedAddress(videos, "videoUrl");
    if (page.video.empty())
        return;
    page.videoCover = NamedAddress(videos, "coverUrl");
    page.videoSeconds = SecondsOf(NamedId(videos, "duration"));
}

}  // namespace

std::u16string FullSizeOfferPicture(std::u16string_view address) {
    std::u16string full = FullSizePicture(address);
    // A size mark may stand in front of another suffix (`a.jpg_b.220x220.jpg`); a few rounds take
    // off what the server writes.
    for (int round = 0; round < kMostSizeRounds; ++round) {
        const std::size_t end = full.find_first_of(u"?#");
        const std::u16string_view path = std::u16string_view(full).substr(0, end);
        const std::size_t dot = path.rfind(u'.');
        if (dot == std::u16string_view::npos || path.find(u'/', dot) != std::u16string_view::npos)
            break;
        const std::size_t mark = SizeMarkLength(path.substr(0, dot));
        if (mark == 0)
            break;
        full.erase(dot - mark, mark);
        full = FullSizePicture(full);
    }
    return full;
}

bool ReadAlibabaOffer(std::u16string_view pageText, std::u16string_view pageScheme, const ElementSpan& title,
                      ItemPage& page) {
    const std::vector<ScriptJson> data = ContextData(pageText);
    page.gallery = NamedPictures(data, "offerImgList", pageScheme, FullSizeOfferPicture);
    if (page.gallery.empty())
        page.gallery = NamedPictures(data, "mainImage", pageScheme, FullSizeOfferPicture);
    if (page.gallery.empty())
        page.gallery = RenderedGallery(pageText, pageScheme);
    if (data.empty() && page.gallery.empty())
        return false;
    page.options = NamedOptions(data, {"skuProps", "prop", "value", "name", "imageUrl"}, pageScheme,
                                FullSizeOfferPicture);
    page.descriptionAddress = NamedAddress(data, "detailUrl");
    page.item = NamedId(data, "offerId");
    page.title = PlainText(FirstNamedText(data, "subject"));
    if (page.title.empty())
        page.title = WithoutShopName(TitleText(pageText, title));
    ReadVideo(data, page);
    return true;
}

}  // namespace fotomanta
