#include "run/ItemRun.h"

#include "common/ByteBuffer.h"
#include "common/Error.h"
#include "extract/DescriptionAnswer.h"
#include "extract/FindGallery.h"
#include "run/PageReading.h"

namespace fotomanta {
namespace {

// The page as the messages name it.
std::u16string PageName(const GalleryPageSource& source) {
    return source.kind == GalleryPageSource::Kind::SavedPage ? source.path : source.address;
}

// The description's pictures from the address the page names: its answer is a script statement.
std::vector<std::u16string> FetchDescription(HttpClient& http, const std::u16string& address) {
    ByteBuffer answer;
    http.FetchIntoBuffer(address, answer);
    // The description address is https whatever the page's scheme (the page names its https branch).
    return FindDescriptionPictures(ReadDescriptionAnswer(answer.Bytes(), address), u"https");
}

}  // namespace

LoadedItem LoadItem(HttpClient& http, const GalleryPageSource& source, ItemParts parts) {
    const std::u16string name = PageName(source);
    LoadedItem loaded;
    {
        // The page's text goes as soon as it is read: a list holds one page's value at a time.
        const PageText text = ReadPageText(http, source);
        loaded.page = ReadItemPage(text.text, text.scheme);
    }
    ItemPage& page = loaded.page;
    if (page.signInPage)
        throw Error(name +
                    u" is the shop's sign-in page, not an item page: sign in in the browser, open the item "
                    u"and save it again");
    if (page.gallery.empty())
        throw Error(u"no item gallery found on the page (looked for " +
                    std::u16string(GalleryPlacesLookedFor()) + u")");
    if (page.item.empty() && source.kind != GalleryPageSource::Kind::SavedPage)
        page.item = ItemIdOfAddress(source.address);
    if (parts.description && page.description.empty() && !page.descriptionAddress.empty()) {
        try {
            page.description = FetchDescription(http, page.descriptionAddress);
        } catch (const Error& error) {
            loaded.descriptionFailure =
                u"the description of " + name + u" could not be read: " + error.Message();
        }
    }
    return loaded;
}

}  // namespace fotomanta
