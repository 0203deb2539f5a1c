#pragma once

#include <string_view>
#include <vector>

#include "extract/ItemPage.h"

namespace fotomanta {

// The options with a picture in the SKU panel of a page built from CSS modules, in page order: each
// `skuItem--…` block a group, named by the `title` of the span in its `ItemLabel--…`; each
// `valueItem--…` or `valueItemBig--…` with a `data-vid` an option, named by the `title` of its
// `valueItemText--…` span, its picture the first `img` inside it, full size. A protocol-relative
// picture takes `pageScheme`.
std::vector<ItemOption> ReadSkuPanelOptions(std::u16string_view pageText, std::u16string_view pageScheme);

// The options with a picture that the page's `"skuBase":{"props":[…]}` names: of each group marked
// `"hasImage":"true"`, each value's `image` by its `name`, in order.
std::vector<ItemOption> ReadSkuBaseOptions(std::u16string_view pageText, std::u16string_view pageScheme);

}  // namespace fotomanta
