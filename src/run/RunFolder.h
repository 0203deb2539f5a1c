#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/LocalTime.h"

namespace fotomanta {

// The one separator a run puts between a folder and the name inside it.
inline constexpr std::u16string_view kPathSeparator = u"/";

// Creates the one new folder "主图hh-mm-ss" directly inside `saveFolder`, stamped by `localTime`,
// and gives its path; raises InOutError when the system refuses it.
std::u16string CreateRunFolder(const std::u16string& saveFolder, const std::function<TimeOfDay()>& localTime);

// `folder` + "/" + `name`, nothing normalised.
std::u16string PathInFolder(const std::u16string& folder, std::u16string_view name);

}  // namespace fotomanta
