#pragma once

#include <string>

namespace fotomanta {

// A failure's message as one line of the gallery mode's page and summary lines, with the failure
// display's full stop: the line break inside the client's socket messages ("Socket Error # 11001",
// "Host not found.") becomes a space, so that a list gives one line for each failed page.
std::string FailureReason(const std::u16string& message);

}  // namespace fotomanta
