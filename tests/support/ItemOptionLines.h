#pragma once

#include <string>
#include <vector>

#include "common/Utf.h"
#include "extract/ItemPage.h"

namespace fotomanta::test {

// One page of a table of cases, and the options it must give.
struct OptionCase {
    const char* name;
    std::u16string page;
    std::vector<ItemOption> options;
};

// The options as readable lines, "group | name | address", so that a failure shows them.
inline std::vector<std::string> Lines(const std::vector<ItemOption>& options) {
    std::vector<std::string> lines;
    for (const ItemOption& option : options)
        lines.push_back(Utf16ToUtf8(option.group) + " | " + Utf16ToUtf8(option.name) + " | " +
                        Utf16ToUtf8(option.address));
    return lines;
}

}  // namespace fotomanta::test
