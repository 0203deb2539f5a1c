#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// The text that the failure display shows for a failure message: a "." is appended when the
// message is not empty and its last code unit is above ".".
std::u16string FailureDisplayText(std::u16string_view message);

}  // namespace fotomanta
