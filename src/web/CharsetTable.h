#pragma once

#include <optional>
#include <string_view>

namespace fotomanta {

// The Windows code page of an IANA charset name or alias, compared without regard to case;
// nothing when the name is not in the table.
std::optional<unsigned> CodePageForCharset(std::string_view charset);

}  // namespace fotomanta
