#include "cli/ProgressLine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fotomanta {
namespace {

TEST(ProgressLineTest, ByteCountsReadAsPeopleWriteThem) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 B"},          {999, "999 B"},          {1000, "1.0 kB"},          {1049, "1.0 kB"},
        {99'949, "99.9 kB"}, {99'950, "100 kB"},      {999'499, "999 kB"},       {999'500, "1.0 MB"},
        {569'385, "569 kB"}, {12'345'678, "12.3 MB"}, {5'000'000'000, "5.0 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(ByteCountText(bytes), text) << bytes;
}

// A drawn line split into its bar's width, the bar's filled part and the text after it.
struct DrawnLine {
    int inner = -1;  // -1: no bar
    int filled = 0;
    std::string text;
};

DrawnLine Split(const std::string& line) {
    DrawnLine drawn;
    if (line.empty() || line.front() != '[') {
        drawn.text = line;
        return drawn;
    }
    const auto close = line.find(']');
    drawn.inner = static_cast<int>(close) - 1;
    drawn.filled = static_cast<int>(std::count(line.begin(), line.begin() + static_cast<long>(close), '#'));
    drawn.text = line.substr(close + 1);
    return drawn;
}

TEST(ProgressLineTest, LineGivesUpTheRateThenTheBytesThenTheBarToFit) {
    const PictureProgress halfway{6, 12, 1'500'000, 2.0};
    struct Case {
        int columns;
        int inner;  // -1: no bar
        const char* text;
    };
    const Case cases[] = {
        {200, 50, " 6/12 pictures  1.5 MB  750 kB/s"},  // no wider than 50, however wide the terminal
        {80, 45, " 6/12 pictures  1.5 MB  750 kB/s"},
        {40, 5, " 6/12 pictures  1.5 MB  750 kB/s"},
        {39, 14, " 6/12 pictures  1.5 MB"},
        {24, 7, " 6/12 pictures"},
        {20, -1, "6/12 pictures"},
        {10, -1, "6/12 pict"},
        {1, -1, ""},
        {0, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        const std::string line = PictureProgressLine(halfway, c.columns);
        EXPECT_LE(static_cast<int>(line.size()), std::max(c.columns - 1, 0)) << line;
        const DrawnLine drawn = Split(line);
        EXPECT_EQ(drawn.inner, c.inner) << line;
        EXPECT_EQ(drawn.text, c.text);
        if (drawn.inner > 0) {
            EXPECT_EQ(drawn.filled, drawn.inner / 2) << "half the pictures, half the bar: " << line;
        }
    }
}

TEST(ProgressLineTest, BarFillsWithThePicturesSaved) {
    const std::pair<PictureProgress, const char*> cases[] = {
        {{0, 4, 0, 0}, " 0/4 pictures"},
        {{1, 4, 10, 0}, " 1/4 pictures  10 B"},
        {{3, 4, 1000, 0.5}, " 3/4 pictures  1.0 kB  2.0 kB/s"},
        {{4, 4, 10, 0.5}, " 4/4 pictures  10 B  20 B/s"},
    };
    for (const auto& [progress, text] : cases) {
        SCOPED_TRACE(text);
        const DrawnLine drawn = Split(PictureProgressLine(progress, 61));
        EXPECT_EQ(drawn.text, text);
        EXPECT_EQ(drawn.inner, 60 - static_cast<int>(drawn.text.size()) - 2);
        EXPECT_EQ(drawn.filled, drawn.inner * progress.saved / progress.count);
    }
}

}  // namespace
}  // namespace fotomanta
