#include "common/AsciiCase.h"

#include <algorithm>

namespace fotomanta {
namespace {

template <typename Char>
bool EqualsIgnoringCaseOf(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    return std::ranges::equal(a, b, [](Char x, Char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return EqualsIgnoringCaseOf(a, b);
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    return EqualsIgnoringCaseOf(a, b);
}

}  // namespace fotomanta
