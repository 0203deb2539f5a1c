#include "run/UniqueNames.h"

#include "common/DecimalText.h"
#include "platform/LowerCase.h"

namespace fotomanta {

std::u16string UniqueNames::Take(std::u16string_view name) {
    std::u16string candidate(name);
    for (std::int64_t number = 2; !m_taken.insert(LowerCase(candidate)).second; ++number)
        candidate = std::u16string(name) + u" (" + DecimalText(number) + u")";
    return candidate;
}

}  // namespace fotomanta
