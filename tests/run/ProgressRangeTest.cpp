#include "run/ProgressRange.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/ProgressCases.h"

namespace fotomanta {
namespace {

TEST(ProgressRangeTest, StartsAtZeroOfEight) {
    const ProgressRange range;
    EXPECT_EQ(range.Min(), 0);
    EXPECT_EQ(range.Max(), 8);
    EXPECT_EQ(range.Position(), 0);
}

TEST(ProgressRangeTest, KeepsThePositionInRange) {
    for (const test::ProgressCase& c : test::ProgressCases()) {
        SCOPED_TRACE(c.name);
        ProgressRange range;
        std::vector<std::int32_t> positions;
        for (const test::ProgressOperation& operation : c.operations) {
            test::Perform(range, operation);
            positions.push_back(range.Position());
        }
        EXPECT_EQ(positions, c.positions);
        EXPECT_EQ(range.Max(), c.max);
        EXPECT_EQ(range.Min(), 0);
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
