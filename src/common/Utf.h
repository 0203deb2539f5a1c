#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// UTF-16 to UTF-8 by the standard encoding; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-8 to UTF-16 by the standard decoding; each maximal ill-formed subsequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace fotomanta
