#include "run/ProgressRange.h"

#include <gtest/gtest.h>

#include <functional>

namespace fotomanta {
namespace {

TEST(ProgressRangeTest, StartsAtZeroOfEight) {
    const ProgressRange range;
    EXPECT_EQ(range.Min(), 0);
    EXPECT_EQ(range.Max(), 8);
    EXPECT_EQ(range.Position(), 0);
}

TEST(ProgressRangeTest, KeepsThePositionInRange) {
    struct Case {
        const char* name;
        std::function<void(ProgressRange&)> steps;
        std::int32_t max;
        std::int32_t position;
    };
    const Case cases[] = {
        {"above max stores max", [](ProgressRange& r) { r.SetPosition(9); }, 8, 8},
        {"below min stores min", [](ProgressRange& r) { r.SetPosition(-3); }, 8, 0},
        {"max 1: 2 reads 1, +1 still 1",
         [](ProgressRange& r) {
             r.SetMax(1);
             r.SetPosition(2);
             r.SetPosition(r.Position() + 1);
         },
         1, 1},
        {"max 0 holds only 0",
         [](ProgressRange& r) {
             r.SetMax(0);
             r.SetPosition(5);
         },
         0, 0},
        {"lowering max lowers the position at once",
         [](ProgressRange& r) {
             r.SetPosition(5);
             r.SetMax(3);
         },
         3, 3},
        {"same max changes nothing",
         [](ProgressRange& r) {
             r.SetPosition(5);
             r.SetMax(8);
         },
         8, 5},
        {"raising max keeps the position",
         [](ProgressRange& r) {
             r.SetMax(2);
             r.SetPosition(2);
             r.SetMax(10);
         },
         10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressRange range;
        c.steps(range);
        EXPECT_EQ(range.Max(), c.max);
        EXPECT_EQ(range.Position(), c.position);
    }
}

TEST(ProgressRangeTest, FractionIsEmptyForAnEmptyRange) {
    ProgressRange range;
    range.SetPosition(2);
    EXPECT_DOUBLE_EQ(range.Fraction(), 0.25);
    range.SetMax(0);
    EXPECT_DOUBLE_EQ(range.Fraction(), 0.0);
}

}  // namespace
}  // namespace fotomanta
