#include "extract/TextOperations.h"

#include <algorithm>
#include <limits>

namespace fotomanta {

std::int32_t FindPosition(std::u16string_view sought, std::u16string_view searched) {
    if (sought.empty() || searched.empty() || sought.size() > searched.size()) {
        return 0;
    }
    const std::size_t at = searched.find(sought);
    // Positions are 32-bit; an occurrence beyond what one can express counts as absent.
    if (at == std::u16string_view::npos ||
        at >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return 0;
    }
    return static_cast<std::int32_t>(at + 1);
}

void DeleteRange(std::u16string& text, std::int32_t index, std::int32_t count) {
    const auto length = static_cast<std::int64_t>(text.size());
    if (index < 1 || index > length || count <= 0) {
        return;
    }
    const std::int64_t removed = std::min<std::int64_t>(count, length - index + 1);
    text.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(removed));
}

}  // namespace fotomanta
