#include "web/AnswerHead.h"

#include <algorithm>
#include <charconv>

#include "common/AsciiCase.h"

namespace fotomanta {

std::string AnswerHead::Value(std::string_view name) const {
    for (const auto& [headerName, value] : headers) {
        if (EqualsIgnoringAsciiCase(headerName, name))
            return value;
    }
    return {};
}

std::vector<std::string> AnswerHead::Values(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [headerName, value] : headers) {
        if (EqualsIgnoringAsciiCase(headerName, name))
            values.push_back(value);
    }
    return values;
}

bool AnswerHead::AllowsKeepAlive() const {
    // The same rule for HTTP/1.0 answers: only an explicit "close" ends the connection.
    return !EqualsIgnoringAsciiCase(TrimBlanks(Value("Connection")), "close") &&
           !EqualsIgnoringAsciiCase(TrimBlanks(Value("Proxy-Connection")), "close");
}

int StatusCodeOf(std::string_view statusLine) {
    const auto firstSpace = statusLine.find(' ');
    if (firstSpace == std::string_view::npos)
        return -1;
    auto code = statusLine.substr(firstSpace + 1);
    code = TrimBlanks(code.substr(0, code.find(' ')));
    int value = -1;
    const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
    if (code.empty() || error != std::errc() || end != code.data() + code.size())
        return -1;
    return value;
}

}  // namespace fotomanta
