#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/AsciiText.h"

namespace fotomanta {

// The status line and header of one answer, in US-ASCII (other bytes read as "?").
struct AnswerHead {
    std::string statusLine;  // without its line end
    int statusCode = -1;     // -1 when the status line holds no number there
    std::vector<std::pair<std::string, std::string>> headers;  // name and trimmed value, in order

    // The value of the first header called `name` (any case); empty when there is none.
    std::string Value(std::string_view name) const;
    // The values of every header called `name` (any case), in order.
    std::vector<std::string> Values(std::string_view name) const;
    // False when the answer asks for the connection to be closed.
    bool AllowsKeepAlive() const;
};

// True when the answer sends the client on to its Location: any answer with one but a 201.
bool IsRedirect(const AnswerHead& head);

// The fifteenth redirect answer in a row ends a fetch: fourteen are followed.
inline constexpr int kRedirectLimit = 15;

// The status code of a status line: the text between the first and the next space, trimmed,
// read as a decimal number; -1 when it is not one.
int StatusCodeOf(std::string_view statusLine);

}  // namespace fotomanta
