#pragma once

#include <string_view>

namespace fotomanta {

// Starts the desktop's file manager on `folder`, detached; whether it starts is not looked at.
// The folder text goes to the program as one argument, unchanged but for a "./" in front of a
// folder that begins with "-", with no shell in between. The program is xdg-open from PATH, or
// the one that FOTOMANTA_OPENER names. `owner` is the window
// the request comes from; this platform has no use for it.
void OpenFolder(void* owner, std::u16string_view folder);

}  // namespace fotomanta
