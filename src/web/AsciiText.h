#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// Small helpers for the US-ASCII text of header lines.

// True for a space or a tab.
bool IsBlank(char c);
// `text` with its ASCII letters in lower case.
std::string LowerCase(std::string_view text);
// `text` with its ASCII letters in lower case and every other character as it is (an address's
// scheme or host; platform/LowerCase.h lower-cases every letter).
std::u16string AsciiLowerCase(std::u16string_view text);
// `text` without the spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace fotomanta
