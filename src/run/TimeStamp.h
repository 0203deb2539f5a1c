#pragma once

#include <string>

#include "platform/LocalTime.h"

namespace fotomanta {

// "hh-mm-ss" on the 24-hour clock, two digits each, whatever the locale.
std::u16string FormatTimeStamp(const TimeOfDay& time);

}  // namespace fotomanta
