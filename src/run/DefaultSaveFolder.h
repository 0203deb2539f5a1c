#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// A drive root such as "C:\" loses its separator ("C:"); every other path stays as it is.
std::u16string WithoutDriveRootSeparator(std::u16string_view path);

// The save folder a new window proposes: the current directory, by the drive-root rule.
std::u16string DefaultSaveFolder();

}  // namespace fotomanta
