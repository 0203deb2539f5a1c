#pragma once

#include <cstdint>
#include <span>

namespace fotomanta {

// True when `bytes` are well-formed UTF-8 throughout: no stray or missing continuation byte, no
// overlong form, no surrogate, nothing beyond U+10FFFF.
bool IsValidUtf8(std::span<const std::uint8_t> bytes);

}  // namespace fotomanta
