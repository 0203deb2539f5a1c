#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// The text of the page's first <title>, as PlainText gives it; empty when it has none.
std::u16string FindPageTitle(std::u16string_view pageText);

// `title` without the shop's name behind it ("…-淘宝网", "…-tmall.com天猫", "… - 天猫Tmall.com",
// "…_淘宝网"); the title as it is when no such name ends it, or when nothing else is left.
std::u16string WithoutShopName(std::u16string_view title);

}  // namespace fotomanta
