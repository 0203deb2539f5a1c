#pragma once

#include <string>
#include <string_view>

#include "extract/ElementSpans.h"

namespace fotomanta {

// The text of the title element `title` (as FindItemMarkup finds it), as PlainText gives it.
std::u16string TitleText(std::u16string_view pageText, const ElementSpan& title);

// `title` without the shop's name behind it ("…-淘宝网", "…-tmall.com天猫", "… - 天猫Tmall.com",
// "…_淘宝网", "… - 阿里巴巴"), empty when nothing stands before them ("-淘宝网"); the title as it is
// when no such name ends it behind a separator ("淘宝网", "买淘宝网").
std::u16string WithoutShopName(std::u16string_view title);

}  // namespace fotomanta
