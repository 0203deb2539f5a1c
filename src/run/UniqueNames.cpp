#include "run/UniqueNames.h"

#include "common/DecimalText.h"
#include "platform/LowerCase.h"
#include "run/PictureKind.h"

namespace fotomanta {

void UniqueNames::KeepForFile(std::u16string_view stem) {
    m_fileStems.insert(LowerCase(stem));
}

std::u16string UniqueNames::Take(std::u16string_view name) {
    std::u16string candidate(name);
    for (std::int64_t number = 2; IsTaken(LowerCase(candidate)); ++number)
        candidate = std::u16string(name) + u" (" + DecimalText(number) + u")";
    m_taken.insert(LowerCase(candidate));
    return candidate;
}

// A kept stem takes its bare name too: a file manager that hides extensions shows "1.jpg" as "1".
bool UniqueNames::IsTaken(const std::u16string& lowerName) const {
    if (m_taken.count(lowerName) != 0 || m_fileStems.count(lowerName) != 0)
        return true;
    const std::size_t dot = lowerName.rfind(u'.');
    return dot != std::u16string::npos && IsPictureExtension(std::u16string_view(lowerName).substr(dot)) &&
           m_fileStems.count(lowerName.substr(0, dot)) != 0;
}

}  // namespace fotomanta
