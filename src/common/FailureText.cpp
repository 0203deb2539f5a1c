#include "common/FailureText.h"

namespace fotomanta {

std::u16string FailureDisplayText(std::u16string_view message) {
    std::u16string text(message);
    if (!text.empty() && text.back() > u'.')
        text.push_back(u'.');
    return text;
}

}  // namespace fotomanta
