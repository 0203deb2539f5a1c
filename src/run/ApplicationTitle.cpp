#include "run/ApplicationTitle.h"

#include "common/Utf.h"
#include "platform/LowerCase.h"

namespace fotomanta {

std::u16string ApplicationTitle(std::u16string_view executableFileName) {
    std::u16string_view name = executableFileName.substr(0, kMaxExecutableNameLength);
    if (const std::size_t separator = name.rfind(u'/'); separator != std::u16string_view::npos)
        name.remove_prefix(separator + 1);
    name = name.substr(0, name.find(u'.'));
    if (name.empty())
        return {};
    // The first character keeps its case, also when it takes two code units; a lone surrogate
    // is a first character of one unit, and the character after it is lowered.
    const bool pair = name.size() > 1 && IsHighSurrogate(name[0]) && IsLowSurrogate(name[1]);
    const std::size_t first = pair ? 2 : 1;
    return std::u16string(name.substr(0, first)) + LowerCase(name.substr(first));
}

}  // namespace fotomanta
