#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// The file manager that OpenFolder starts when the caller names none.
inline constexpr std::string_view kDefaultFolderOpener = "xdg-open";

// Starts `program` (found on PATH) on `folder`, detached, and gives whether it could be started.
// The folder text goes to the program as one argument, unchanged but for a "./" in front of a
// folder that begins with "-", with no shell in between. `owner` is the window the request comes
// from; this platform has no use for it.
bool OpenFolder(void* owner, std::u16string_view folder, std::string_view program = kDefaultFolderOpener);

}  // namespace fotomanta
