#include "run/ItemRun.h"

#include "extract/ItemScriptFacts.h"

namespace fotomanta {

std::u16string ItemIdOfAddress(std::u16string_view address) {
    const std::size_t question = address.find(u'?');
    if (question == std::u16string_view::npos)
        return {};
    std::u16string_view query = address.substr(question + 1);
    query = query.substr(0, query.find(u'#'));
    while (!query.empty()) {
        const std::size_t amp = query.find(u'&');
        const std::u16string_view pair = query.substr(0, amp);
        if (pair.substr(0, 3) == u"id=" && IsItemId(pair.substr(3)))
            return std::u16string(pair.substr(3));
        if (amp == std::u16string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return {};
}

}  // namespace fotomanta
