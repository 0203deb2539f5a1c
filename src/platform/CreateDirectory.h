#pragma once

#include <cstdint>
#include <string_view>

namespace fotomanta {

// Creates the last level of `path` with default permissions, nothing above it. Returns 0, or the
// Windows system error code of the refusal (183 exists, 3 a level above is missing, 5 access
// refused, ...).
std::uint32_t CreateDirectory(std::u16string_view path);

}  // namespace fotomanta
