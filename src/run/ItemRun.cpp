#include "run/ItemRun.h"

#include "common/ByteBuffer.h"
#include "common/Error.h"
#include "extract/DescriptionAnswer.h"
#include "run/PageReading.h"

namespace fotomanta {
namespace {

// The page as the messages name it.
std::u16string PageName(const GalleryPageSource& source) {
    return source.kind == GalleryPageSource::Kind::SavedPage ? source.path : source.address;
}

// The description's pictures from the address the page names, its answer read as its shop writes it
// and no further than a description can be long.
std::vector<std::u16string> FetchDescription(HttpClient& http, const std::u16string& address, Shop shop) {
    ByteBuffer answer;
    http.FetchIntoBuffer(address, answer, static_cast<std::int64_t>(kMostDescriptionAnswerBytes));
    // The description address is https whatever the page's scheme (the page names its https branch).
    return FindDescriptionPictures(ReadShopDescriptionAnswer(answer.Bytes(), address, shop), u"https");
}

}  // namespace

LoadedItem LoadItem(HttpClient& http, const GalleryPageSource& source, ItemParts parts,
                    const std::function<void(const ItemPage&)>& beforeDescription) {
    const std::u16string name = PageName(source);
    LoadedItem loaded;
    {
        // The page's text goes as soon as it is read: a list holds one page's value at a time.
        const PageText text = ReadPageText(http, source);
        // A page the browser handed over is from its address as much as one fetched is.
        const bool addressed = source.kind != GalleryPageSource::Kind::SavedPage;
        loaded.page = ReadItemPage(text.text, text.scheme, addressed ? source.address : std::u16string());
    }
    ItemPage& page = loaded.page;
    if (page.signInPage)
        throw Error(name +
                    u" is the shop's sign-in page, not an item page: sign in in the browser, open the item "
                    u"and save it again");
    if (page.gallery.empty())
        throw Error(
            u"no item gallery found: Fotomanta reads item pages of Taobao, Tmall, 1688 and AliExpress");
    if (page.item.empty() && source.kind != GalleryPageSource::Kind::SavedPage)
        page.item = ItemIdOfAddress(source.address);
    if (parts.description && page.description.empty() && !page.descriptionAddress.empty()) {
        if (beforeDescription)
            beforeDescription(page);
        try {
            page.description = FetchDescription(http, page.descriptionAddress, page.shop);
        } catch (const Error& error) {
            loaded.descriptionFailure =
                u"the description of " + name + u" could not be read: " + error.Message();
        }
    }
    return loaded;
}

}  // namespace fotomanta
