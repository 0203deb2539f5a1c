#pragma once

#include <cstdint>
#include <string_view>

#include "common/Error.h"

namespace fotomanta {

// An I/O failure carrying the Windows system error code it came from; the message follows the code.
class InOutError : public Error {
public:
    // `path` is named by the message for code 3 only.
    InOutError(std::uint32_t code, std::u16string_view path);

    // The Windows system error code.
    std::uint32_t Code() const noexcept { return m_code; }

private:
    std::uint32_t m_code;
};

}  // namespace fotomanta
