#pragma once

namespace fotomanta {

// A local time of day on the 24-hour clock.
struct TimeOfDay {
    int hour = 0;    // 0 to 23
    int minute = 0;  // 0 to 59
    int second = 0;  // 0 to 59 (60 in a leap second)
};

// The system clock's present time of day in the local time zone.
TimeOfDay LocalTime();

}  // namespace fotomanta
