#pragma once

#include <string>

namespace fotomanta {

// The running program's full file name as the system reports it; empty when it cannot tell.
std::u16string ExecutableFileName();

}  // namespace fotomanta
