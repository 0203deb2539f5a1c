#include "run/ApplicationTitle.h"

#include "platform/LowerCase.h"

namespace fotomanta {
namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

std::u16string ApplicationTitle(std::u16string_view executableFileName) {
    std::u16string_view name = executableFileName.substr(0, kMaxExecutableNameLength);
    if (const std::size_t separator = name.rfind(u'/'); separator != std::u16string_view::npos)
        name.remove_prefix(separator + 1);
    name = name.substr(0, name.find(u'.'));
    if (name.empty())
        return {};
    // The first character keeps its case, also when it takes two code units.
    const std::size_t first = (name.size() > 1 && IsHighSurrogate(name[0])) ? 2 : 1;
    return std::u16string(name.substr(0, first)) + LowerCase(name.substr(first));
}

}  // namespace fotomanta
