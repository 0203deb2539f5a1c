#pragma once

#include <cstdint>

namespace fotomanta {

// The Windows system error code closest to an errno value from a file-system call.
std::uint32_t WindowsErrorCode(int errnoValue);

}  // namespace fotomanta
