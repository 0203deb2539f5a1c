#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fotomanta {

// True for a character that an address named by a page may not hold as it is: white space, a
// control character, or one of `"<>\`.
bool IsForbiddenInAddress(char16_t c);

// `text` as an absolute http or https address: its scheme in lower case, a protocol-relative
// `//host…` given `relativeScheme` ("http:" or "https:"). Nothing for another scheme, a relative
// path or an address without a host; the rest is kept as it is, neither trimmed nor checked.
std::optional<std::u16string> AbsoluteHttpAddress(std::u16string_view text,
                                                  std::u16string_view relativeScheme);

}  // namespace fotomanta
