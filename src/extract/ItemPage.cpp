#include "extract/ItemPage.h"

#include <unordered_set>

#include "extract/DescriptionPictures.h"
#include "extract/FindGallery.h"
#include "extract/ItemOptions.h"
#include "extract/ItemScriptFacts.h"
#include "extract/PageTitle.h"
#include "extract/SignInPage.h"

namespace fotomanta {
namespace {

// The options with a picture that is neither in the gallery nor another option's: from the option
// lists, else (a page that lists them only in its script) in the script's order without names.
std::vector<ItemOption> OptionsOf(std::u16string_view pageText, std::u16string_view pageScheme,
                                  const Gallery& gallery) {
    std::unordered_set<std::u16string> seen(gallery.pictures.begin(), gallery.pictures.end());
    std::vector<ItemOption> options;
    for (ItemOption& option : FindListedOptions(pageText, pageScheme)) {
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
    page.item = FindItemId(pageText);
    page.title = WithoutShopName(FindPageTitle(pageText));
    page.options = OptionsOf(pageText, pageScheme, gallery);
    page.gallery = std::move(gallery.pictures);
    page.description = FindPageDescriptionPictures(pageText, pageScheme);
    page.descriptionAddress = FindDescriptionAddress(pageText);
    page.signInPage = page.gallery.empty() && IsSignInPage(pageText);
    return page;
}

}  // namespace fotomanta
