#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fotomanta {

// The longest name the rule gives, in characters (code points), before a " (2)" is added.
inline constexpr std::size_t kLongestName = 80;

// A file or folder name made from a page's text (an option's name, an item's title), kept by
// every disk a seller copies pictures onto: / \ : * ? " < > | and control characters become _,
// spaces and dots at either end and hyphens at its start are dropped, a name that Windows keeps
// for a device (CON, PRN, AUX, NUL, COM0–9, LPT0–9, COM¹–³, LPT¹–³, CONIN$, CONOUT$, in any case,
// alone or before a dot: "nul.txt", "NUL .txt") gets a _ behind the device's name ("nul_.txt"),
// and the rest is cut to kLongestName characters (and 200 UTF-8 bytes), never inside one. An
// empty result gives `fallback`.
std::u16string NameByRule(std::u16string_view name, std::u16string_view fallback);

}  // namespace fotomanta
