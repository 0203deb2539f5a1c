#include "common/DecimalText.h"

namespace fotomanta {

std::u16string DecimalText(std::int64_t value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

}  // namespace fotomanta
