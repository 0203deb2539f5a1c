#pragma once

#include <string>

namespace fotomanta {

// This platform's own text for an errno value, in UTF-16, as the system words it.
std::u16string SystemErrorText(int errnoValue);

}  // namespace fotomanta
