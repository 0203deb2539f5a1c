#pragma once

#include <string>
#include <string_view>

#include "extract/ItemPage.h"

namespace fotomanta {

// The shop whose pages live at `address` (absolute, or protocol-relative): *.taobao.com is
// Taobao's, *.tmall.com and *.tmall.hk Tmall's, *.1688.com 1688's, *.aliexpress.<country>
// AliExpress's; Unknown for any other host, or no address.
Shop ShopOfAddress(std::u16string_view address);

// The id that the last segment of an address's path names as `<digits>.html` (1688's
// /offer/ID.html, AliExpress's /item/ID.html); empty when it names none.
std::u16string ItemIdOfItemPath(std::u16string_view address);

}  // namespace fotomanta
