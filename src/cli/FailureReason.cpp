#include "cli/FailureReason.h"

#include "common/FailureText.h"
#include "common/Utf.h"

namespace fotomanta {

std::string FailureReason(const std::u16string& message) {
    std::u16string line;
    line.reserve(message.size());
    for (const char16_t c : message) {
        // "\r\n", and any run of line ends, is one space between the words around it.
        if (c != u'\r' && c != u'\n')
            line.push_back(c);
        else if (!line.empty() && line.back() != u' ')
            line.push_back(u' ');
    }
    while (!line.empty() && line.back() == u' ')
        line.pop_back();
    const std::string text = Utf16ToUtf8(FailureDisplayText(line));
    return text.empty() ? "it failed with an empty message" : text;
}

}  // namespace fotomanta
