#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// The longest executable name that the title is taken from; a longer one is cut to it first.
inline constexpr std::size_t kMaxExecutableNameLength = 255;

// The application's title from the executable's full file name: the part after the last "/",
// cut at its first ".", every character after the first in lower case ("MyTool.2.exe" gives
// "Mytool"). It is the caption of every failure box.
std::u16string ApplicationTitle(std::u16string_view executableFileName);

}  // namespace fotomanta
