#include "web/HttpDate.h"

#include <gtest/gtest.h>

namespace fotomanta {
namespace {

struct DateCase {
    const char* name;
    const char* text;
    std::optional<std::int64_t> epochSeconds;  // none: unreadable
    friend void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name << " \"" << c.text << '"'; }
};

class HttpDateReading : public testing::TestWithParam<DateCase> {};

TEST_P(HttpDateReading, ReadsTheFormsCookiesUse) {
    const DateCase& c = GetParam();
    const auto date = ParseHttpDate(c.text);
    ASSERT_EQ(date.has_value(), c.epochSeconds.has_value());
    if (date) {
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(date->time_since_epoch()).count(),
                  *c.epochSeconds);
    }
}

constexpr std::int64_t k1994 = 784111777;  // 1994-11-06 08:49:37 GMT

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpDateReading,
    testing::Values(DateCase{"rfc1123", "Sun, 06 Nov 1994 08:49:37 GMT", k1994},
                    DateCase{"rfc850", "Sunday, 06-Nov-94 08:49:37 GMT", k1994},
                    DateCase{"asctime", "Sun Nov  6 08:49:37 1994", k1994},
                    DateCase{"netscape", "Sun, 06-Nov-1994 08:49:37 GMT", k1994},
                    DateCase{"no_weekday", "06 Nov 1994 08:49:37 GMT", k1994},
                    DateCase{"letter_case", "SUN, 06 nov 1994 08:49:37 gmt", k1994},
                    DateCase{"utc_zone", "Sun, 06 Nov 1994 08:49:37 UTC", k1994},
                    DateCase{"zone_offset", "Sun, 06 Nov 1994 08:49:37 +0000", k1994},
                    DateCase{"two_digit_69_is_2069", "Tue, 01-Jan-69 00:00:00 GMT", 3124224000},
                    DateCase{"two_digit_70_is_1970", "Thu, 01-Jan-70 00:00:01 GMT", 1},
                    DateCase{"leap_day", "Tue, 29 Feb 2000 12:00:00 GMT", 951825600},
                    DateCase{"end_of_year", "Tue, 31 Dec 2030 23:59:59 GMT", 1924991999},
                    DateCase{"before_1970_is_the_epoch", "Sat, 01 Jan 1900 00:00:00 GMT", 0},
                    DateCase{"empty", "", std::nullopt}, DateCase{"words", "next tuesday", std::nullopt},
                    DateCase{"no_time", "Sun, 06 Nov 1994", std::nullopt},
                    DateCase{"no_month", "Sun, 06 1994 08:49:37 GMT", std::nullopt},
                    DateCase{"no_year", "Sun, 06 Nov 08:49:37 GMT", std::nullopt},
                    DateCase{"day_32", "Sun, 32 Nov 1994 08:49:37 GMT", std::nullopt},
                    DateCase{"february_30", "Sun, 30 Feb 1994 08:49:37 GMT", std::nullopt},
                    DateCase{"hour_24", "Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
                    DateCase{"three_digit_year", "Sun, 06 Nov 994 08:49:37 GMT", std::nullopt},
                    DateCase{"bad_time", "Sun, 06 Nov 1994 08:4x:37 GMT", std::nullopt},
                    DateCase{"number_of_seconds", "1767225600", std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(HttpDate, YearsBeyondTheClockStayInTheFuture) {
    const auto date = ParseHttpDate("Fri, 31 Dec 9999 23:59:59 GMT");
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(*date, std::chrono::system_clock::time_point::max());
}

}  // namespace
}  // namespace fotomanta
