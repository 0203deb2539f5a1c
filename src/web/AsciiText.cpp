#include "web/AsciiText.h"

#include <algorithm>

#include "common/AsciiCase.h"

namespace fotomanta {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), LowerAscii<char>);
    return lower;
}

std::u16string AsciiLowerCase(std::u16string_view text) {
    std::u16string lower(text);
    std::ranges::transform(lower, lower.begin(), LowerAscii<char16_t>);
    return lower;
}

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace fotomanta
