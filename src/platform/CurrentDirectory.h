#pragma once

#include <string>

namespace fotomanta {

// The process's current working directory as a full path; empty when the system cannot tell.
std::u16string CurrentDirectory();

}  // namespace fotomanta
