#include "extract/AliExpressItem.h"

#include <algorithm>

#include "common/AsciiCase.h"
#include "extract/GalleryAddress.h"
#include "extract/GalleryText.h"
#include "extract/PageTitle.h"
#include "extract/PlainText.h"
#include "extract/ShopItemData.h"

namespace fotomanta {
namespace {

std::u16string_view TrimEnd(std::u16string_view text) {
    while (!text.empty() && (IsHtmlSpace(text.back()) || text.back() == u'|'))
        text.remove_suffix(1);
    return text;
}

// The fields read, the only ones kept of the page's data.
constexpr std::string_view kKeys[] = {"imagePathList", "productSKUPropertyList", "descriptionUrl",
                                      "productId", "subject"};

// AliExpress's servers add `_.avif` behind the sizes of GalleryAddress: all of them go.
std::u16string FullSizeAliExpressPicture(std::u16string_view address) {
    const std::size_t end = std::min(address.find_first_of(u"?#"), address.size());
    const std::u16string_view path = address.substr(0, end);
    if (!EndsWithIgnoringAsciiCase(path, u"_.avif"))
        return std::u16string(address);
    std::u16string shorter(path.substr(0, path.size() - 6));
    shorter.append(address.substr(end));
    return FullSizePicture(shorter);
}

std::vector<ScriptJson> ItemData(std::u16string_view pageText) {
    std::vector<ScriptJson> data = AssignedObject(pageText, u"window.runParams", kKeys);
    if (data.empty())
        data = AssignedObject(pageText, u"window._d_c_.DCData", kKeys);
    return data;
}

}  // namespace

std::u16string WithoutAliExpressTail(std::u16string_view title) {
    const std::size_t at = title.find(u" - AliExpress");
    if (at == std::u16string_view::npos)
        return std::u16string(title);
    std::u16string_view name = TrimEnd(title.substr(0, at));
    // "NAME|Category|": the category goes; a name that holds "|" itself keeps the rest.
    if (const std::size_t bar = name.rfind(u'|'); bar != std::u16string_view::npos && bar > 0)
        name = TrimEnd(name.substr(0, bar));
    return std::u16string(name.empty() ? title : name);
}

bool ReadAliExpressItem(std::u16string_view pageText, std::u16string_view pageScheme, const PageHead& head,
                        const ElementSpan& title, ItemPage& page) {
    const std::vector<ScriptJson> data = ItemData(pageText);
    if (data.empty())
        return false;
    page.gallery = NamedPictures(data, "imagePathList", pageScheme, FullSizeAliExpressPicture);
    page.options = NamedOptions(data,
                                {"productSKUPropertyList", "skuPropertyName", "skuPropertyValues",
                                 "propertyValueDisplayName", "skuPropertyImagePath"},
                                pageScheme, FullSizeAliExpressPicture);
    page.descriptionAddress = NamedAddress(data, "descriptionUrl");
    page.item = NamedId(data, "productId");
    page.title = PlainText(FirstNamedText(data, "subject"));
    if (page.title.empty())
        page.title = WithoutAliExpressTail(PlainText(head.ogTitle));
    if (page.title.empty())
        page.title = WithoutAliExpressTail(TitleText(pageText, title));
    return true;
}

}  // namespace fotomanta
