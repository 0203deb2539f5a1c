#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// Text of a page as a reader sees it: character references decoded, each run of white space and
// control characters (the no-break space too) one space, none at either end.
std::u16string PlainText(std::u16string_view markupText);

}  // namespace fotomanta
