#include "platform/LocalTime.h"

#include <time.h>

namespace fotomanta {

TimeOfDay LocalTime() {
    const time_t now = ::time(nullptr);
    struct tm parts {};
    if (::localtime_r(&now, &parts) == nullptr)
        return {};
    return {parts.tm_hour, parts.tm_min, parts.tm_sec};
}

}  // namespace fotomanta
