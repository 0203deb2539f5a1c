#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// `text` with every letter in lower case by the Unicode simple case mapping; an unpaired
// surrogate stays as it is.
std::u16string LowerCase(std::u16string_view text);

}  // namespace fotomanta
