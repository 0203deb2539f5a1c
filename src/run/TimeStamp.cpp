#include "run/TimeStamp.h"

namespace fotomanta {
namespace {

void AppendTwoDigits(std::u16string& text, int value) {
    text.push_back(static_cast<char16_t>(u'0' + value / 10 % 10));
    text.push_back(static_cast<char16_t>(u'0' + value % 10));
}

}  // namespace

std::u16string FormatTimeStamp(const TimeOfDay& time) {
    std::u16string stamp;
    AppendTwoDigits(stamp, time.hour);
    stamp.push_back(u'-');
    AppendTwoDigits(stamp, time.minute);
    stamp.push_back(u'-');
    AppendTwoDigits(stamp, time.second);
    return stamp;
}

}  // namespace fotomanta
