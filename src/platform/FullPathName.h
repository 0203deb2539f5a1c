#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// `path` made absolute the way the system expands a file name: joined to the current directory
// when relative, a run of separators merged, "." and ".." collapsed lexically; no link is
// followed, nothing is looked up.
std::u16string FullPathName(std::u16string_view path);

}  // namespace fotomanta
