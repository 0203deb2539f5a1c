#pragma once

#include <string>
#include <string_view>

#include "extract/ElementSpans.h"
#include "extract/ItemPage.h"
#include "extract/PageHead.h"

namespace fotomanta {

// Reads an AliExpress item page into `page`: the data of `window.runParams = {… data: {…}}`
// (2020–2023) or `window._d_c_.DCData = {…}` (2025), its fields found by name at any depth:
// imagePathList; productSKUPropertyList with skuPropertyName, skuPropertyValues,
// propertyValueDisplayName and skuPropertyImagePath; descriptionUrl; subject; productId. Pictures
// are full size, also without the `_.avif` behind the sizes. The title
// falls back to og:title, then the page's `title`, without " - AliExpress" and the tail behind
// the item's name. False when the page hands no such data.
bool ReadAliExpressItem(std::u16string_view pageText, std::u16string_view pageScheme, const PageHead& head,
                        const ElementSpan& title, ItemPage& page);

// An AliExpress page title without " - AliExpress", what follows it, and the category behind the
// item's name ("NAME|Category| - AliExpress" → "NAME"); as it is when it names no AliExpress.
std::u16string WithoutAliExpressTail(std::u16string_view title);

}  // namespace fotomanta
