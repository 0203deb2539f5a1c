#include "extract/ItemPage.h"

#include <unordered_set>

#include "extract/DescriptionPictures.h"
#include "extract/FindGallery.h"
#include "extract/ItemMarkup.h"
#include "extract/ItemOptions.h"
#include "extract/ItemScriptFacts.h"
#include "extract/PageTitle.h"
#include "extract/SignInPage.h"

namespace fotomanta {
namespace {

// The options with a picture that is neither in the gallery nor another option's: from the option
// lists, else (a page that lists them only in its script) in the script's order without names.
std::vector<ItemOption> OptionsOf(std::u16string_view pageText, const std::vector<ElementSpan>& lists,
                                  std::u16string_view pageScheme, const Gallery& gallery) {
    std::unordered_set<std::u16string> seen(gallery.pictures.begin(), gallery.pictures.end());
    std::vector<ItemOption> options;
    for (ItemOption& option : ReadListedOptions(pageText, lists, pageScheme)) {
        if (seen.insert(option.address).second)
            options.push_back(std::move(option));
    }
    if (options.empty()) {
        for (const std::u16string& address : gallery.options)
            options.push_back({{}, {}, address});
    }
    return options;
}

}  // namespace

ItemPage ReadItemPage(std::u16string_view pageText, std::u16string_view pageScheme) {
    ItemPage page;
    Gallery gallery = FindGallery(pageText, pageScheme);
    const ItemMarkup markup = FindItemMarkup(pageText);
    page.item = FindItemId(pageText);
    const std::u16string title = TitleText(pageText, markup.title);
    page.title = WithoutShopName(title);
    page.options = OptionsOf(pageText, markup.optionLists, pageScheme, gallery);
    page.gallery = std::move(gallery.pictures);
    page.description = ReadPageDescriptionPictures(pageText, markup.descriptions, pageScheme);
    page.descriptionAddress = FindDescriptionAddress(pageText);
    page.signInPage = page.gallery.empty() && IsSignInPage(pageText, title);
    return page;
}

}  // namespace fotomanta
