#include "web/HttpDate.h"

#include <array>
#include <string>
#include <vector>

#include "common/AsciiCase.h"
#include "web/AsciiText.h"

namespace fotomanta {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int ReadNumber(std::string_view digits) {
    int value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

// 1 to 12 for a month name (its first three letters decide), 0 for anything else.
unsigned MonthNumber(std::string_view word) {
    static constexpr std::array<std::string_view, 12> kMonths{"jan", "feb", "mar", "apr", "may", "jun",
                                                              "jul", "aug", "sep", "oct", "nov", "dec"};
    if (word.size() < 3)
        return 0;
    const std::string prefix{LowerAscii(word[0]), LowerAscii(word[1]), LowerAscii(word[2])};
    for (unsigned i = 0; i < kMonths.size(); ++i) {
        if (kMonths[i] == prefix)
            return i + 1;
    }
    return 0;
}

// "HH:MM:SS" (or "HH:MM") into hours, minutes and seconds.
bool ReadTime(std::string_view token, int& hour, int& minute, int& second) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = token.find(':', start);
        parts.push_back(
            token.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    for (std::string_view part : parts) {
        if (!AllDigits(part) || part.size() > 2)
            return false;
    }
    hour = ReadNumber(parts[0]);
    minute = ReadNumber(parts[1]);
    second = parts.size() == 3 ? ReadNumber(parts[2]) : 0;
    return hour <= 23 && minute <= 59 && second <= 60;
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> ParseHttpDate(std::string_view text) {
    // The forms differ only in their delimiters and in the order of day, month, year and time, so
    // the date is read as tokens: the one with colons is the time, the month is a name, a number
    // of one or two digits is the day and the other number the year. Weekday and zone are words
    // that do not matter.
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == ',' || c == '-') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != ',' && text[i] != '-')
            ++i;
        tokens.push_back(text.substr(start, i - start));
    }

    int day = -1, year = -1, hour = -1, minute = -1, second = -1;
    unsigned month = 0;
    for (std::string_view token : tokens) {
        if (token.find(':') != std::string_view::npos) {
            if (hour >= 0 || !ReadTime(token, hour, minute, second))
                return std::nullopt;
        } else if (AllDigits(token)) {
            if (token.size() <= 2 && day < 0) {
                day = ReadNumber(token);
            } else if (year < 0 && (token.size() == 2 || token.size() == 4)) {
                year = ReadNumber(token);
                // Two-digit years as RFC 6265 reads them: 70 to 99 are 1970 to 1999, the rest 20xx.
                if (token.size() == 2)
                    year += year >= 70 ? 1900 : 2000;
            } else if (!(day >= 0 && year >= 0 && token.size() == 4)) {
                return std::nullopt;  // a four-digit number behind day and year is a zone offset
            }
        } else if (IsAlpha(token.front()) && MonthNumber(token) != 0 && month == 0) {
            month = MonthNumber(token);
        } else if (!IsAlpha(token.front()) && token.front() != '+') {
            return std::nullopt;  // neither a number, a name nor a zone offset
        }
    }
    if (day < 1 || month == 0 || year < 1601 || hour < 0)
        return std::nullopt;

    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                              std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok())
        return std::nullopt;
    // The clock counts nanoseconds in 64 bits, about 1678 to 2262: a date outside that span is
    // held as the nearest point that still lies on the same side of any present time.
    if (year < 1970)
        return system_clock::time_point{};
    if (year >= 2200)
        return system_clock::time_point::max();
    return system_clock::time_point{sys_days{date} + hours{hour} + minutes{minute} + seconds{second}};
}

}  // namespace fotomanta
