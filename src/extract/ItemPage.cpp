#include "extract/ItemPage.h"

#include <set>
#include <unordered_set>
#include <utility>

#include "extract/AliExpressItem.h"
#include "extract/AlibabaOffer.h"
#include "extract/DescriptionPictures.h"
#include "extract/FindGallery.h"
#include "extract/ItemMarkup.h"
#include "extract/ItemOptions.h"
#include "extract/ItemScriptFacts.h"
#include "extract/PageHead.h"
#include "extract/PageTitle.h"
#include "extract/ShopAddress.h"
#include "extract/SignInPage.h"
#include "extract/SkuPanel.h"

namespace fotomanta {
namespace {

// The options with a picture that is neither in the gallery nor another option's: from the option
// lists and today's SKU panel, then those of the panel's embedded data that neither gave (by picture
// or by group and name); else (a page that lists them only in its script) in the script's order
// without names.
std::vector<ItemOption> OptionsOf(std::u16string_view pageText, const std::vector<ElementSpan>& lists,
                                  std::u16string_view pageScheme, const Gallery& gallery) {
    std::unordered_set<std::u16string> seen(gallery.pictures.begin(), gallery.pictures.end());
    std::set<std::pair<std::u16string, std::u16string>> named;
    std::vector<ItemOption> options;
    // `again`: the options may repeat ones already given, by name with another picture size.
    const auto add = [&](std::vector<ItemOption> found, bool again) {
        for (ItemOption& option : found) {
            if (again && !option.name.empty() && named.count({option.group, option.name}) != 0)
                continue;
            if (!seen.insert(option.address).second)
                continue;
            if (!option.name.empty())
                named.emplace(option.group, option.name);
            options.push_back(std::move(option));
        }
    };
    add(ReadListedOptions(pageText, lists, pageScheme), false);
    add(ReadSkuPanelOptions(pageText, pageScheme), false);
    add(ReadSkuBaseOptions(pageText, pageScheme), true);
    if (options.empty()) {
        for (const std::u16string& address : gallery.options)
            options.push_back({{}, {}, address});
    }
    return options;
}

// Taobao's and Tmall's pages: the gallery in their scripts or thumbnails, the options in their
// lists, the description in the page or at its address.
void ReadShopItem(std::u16string_view pageText, std::u16string_view pageScheme, const ItemMarkup& markup,
                  const std::u16string& title, ItemPage& page) {
    Gallery gallery = FindGallery(pageText, pageScheme);
    page.item = FindItemId(pageText);
    page.title = WithoutShopName(title);
    page.options = OptionsOf(pageText, markup.optionLists, pageScheme, gallery);
    page.gallery = std::move(gallery.pictures);
    page.description = ReadPageDescriptionPictures(pageText, markup.descriptions, pageScheme);
    page.descriptionAddress = FindDescriptionAddress(pageText);
    page.video = FindVideoAddress(pageText);
    if (!page.video.empty())
        page.videoCover = FindVideoCover(pageText);
}

// Taobao or Tmall by the page's own scripts and title, for a page that names no address of its own.
Shop ShopOfMarkers(std::u16string_view pageText, std::u16string_view title) {
    if (pageText.find(u"TShop.Setup") != std::u16string_view::npos ||
        title.find(u"tmall.") != std::u16string_view::npos || title.ends_with(u"天猫"))
        return Shop::Tmall;
    if (pageText.find(u"g_config") != std::u16string_view::npos || title.ends_with(u"淘宝网"))
        return Shop::Taobao;
    return Shop::Unknown;
}

}  // namespace

std::u16string_view ShopName(Shop shop) {
    switch (shop) {
        case Shop::Taobao:
            return u"taobao";
        case Shop::Tmall:
            return u"tmall";
        case Shop::Alibaba1688:
            return u"1688";
        case Shop::AliExpress:
            return u"aliexpress";
        case Shop::Unknown:
            break;
    }
    return {};
}

ItemPage ReadItemPage(std::u16string_view pageText, std::u16string_view pageScheme,
                      std::u16string_view pageAddress) {
    const PageHead head = ReadPageHead(pageText);
    const ItemMarkup markup = FindItemMarkup(pageText);
    const std::u16string title = TitleText(pageText, markup.title);
    ItemPage page;
    page.shop = ShopOfAddress(pageAddress);
    if (page.shop == Shop::Unknown)
        page.shop = ShopOfAddress(head.canonical);
    if (page.shop == Shop::Unknown)
        page.shop = ShopOfAddress(head.ogUrl);

    const bool unknown = page.shop == Shop::Unknown;
    if ((page.shop == Shop::Alibaba1688 || unknown) &&
        ReadAlibabaOffer(pageText, pageScheme, markup.title, page))
        page.shop = Shop::Alibaba1688;
    else if ((page.shop == Shop::AliExpress || unknown) &&
             ReadAliExpressItem(pageText, pageScheme, head, markup.title, page))
        page.shop = Shop::AliExpress;
    else if (page.shop != Shop::Alibaba1688 && page.shop != Shop::AliExpress)
        ReadShopItem(pageText, pageScheme, markup, title, page);
    if (page.shop == Shop::Unknown)
        page.shop = ShopOfMarkers(pageText, title);

    // The two shops that name their items by path: the id in the address, else in the page's own.
    for (const std::u16string_view address :
         {pageAddress, std::u16string_view(head.canonical), std::u16string_view(head.ogUrl)}) {
        if (!page.item.empty() || (page.shop != Shop::Alibaba1688 && page.shop != Shop::AliExpress))
            break;
        page.item = ItemIdOfItemPath(address);
    }
    page.signInPage = page.gallery.empty() && IsSignInPage(pageText, title);
    return page;
}

}  // namespace fotomanta
