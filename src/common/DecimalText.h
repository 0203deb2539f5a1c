#pragma once

#include <cstdint>
#include <string>

namespace fotomanta {

// `value` in decimal: no sign for 0 and above, no leading zeros, no grouping.
std::u16string DecimalText(std::int64_t value);

}  // namespace fotomanta
