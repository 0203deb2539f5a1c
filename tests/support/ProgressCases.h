#pragma once

#include <cstdint>
#include <limits>
#include <variant>
#include <vector>

namespace fotomanta::test {

// What a run does to the progress bar: set its maximum, set its position, or read the position
// and set it one higher.
struct SetMax {
    std::int32_t max;
};
struct SetPosition {
    std::int32_t position;
};
struct StepPosition {};
using ProgressOperation = std::variant<SetMax, SetPosition, StepPosition>;

// Performs `operation` on anything with the bar's SetMax, SetPosition and Position.
template <class Bar>
void Perform(Bar& bar, const ProgressOperation& operation) {
    if (const auto* max = std::get_if<SetMax>(&operation))
        bar.SetMax(max->max);
    else if (const auto* position = std::get_if<SetPosition>(&operation))
        bar.SetPosition(position->position);
    else
        bar.SetPosition(bar.Position() + 1);
}

// Operations from the start state (0 of 8), the position read back after each, and the maximum
// at the end.
struct ProgressCase {
    const char* name;
    std::vector<ProgressOperation> operations;
    std::vector<std::int32_t> positions;
    std::int32_t max;
};

// The limiting rules, read back through the core's range and through the window's bar alike.
inline const std::vector<ProgressCase>& ProgressCases() {
    constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
    static const std::vector<ProgressCase> cases = {
        {"start", {}, {}, 8},
        {"above max stores max", {SetPosition{9}}, {8}, 8},
        {"below min stores min", {SetPosition{3}, SetPosition{-1}}, {3, 0}, 8},
        {"max 1: 2 reads 1, +1 still 1", {SetMax{1}, SetPosition{2}, StepPosition{}}, {0, 1, 1}, 1},
        {"max 0 reads 0 after every set",
         {SetMax{0}, SetPosition{5}, StepPosition{}, SetPosition{-3}},
         {0, 0, 0, 0},
         0},
        {"max lowered from 8 to 3 at 5 lowers the position at once", {SetPosition{5}, SetMax{3}}, {5, 3}, 3},
        {"max raised again after 0", {SetMax{0}, SetPosition{4}, SetMax{6}, SetPosition{4}}, {0, 0, 0, 4}, 6},
        {"same max changes nothing", {SetPosition{7}, SetMax{8}}, {7, 7}, 8},
        {"raising max keeps the position", {SetMax{2}, SetPosition{2}, SetMax{10}}, {0, 2, 2}, 10},
        {"first run with five pictures",
         {SetPosition{2}, SetMax{5}, StepPosition{}, StepPosition{}, StepPosition{}, StepPosition{},
          StepPosition{}, StepPosition{}},
         {2, 2, 3, 4, 5, 5, 5, 5},
         5},
        {"the largest range",
         {SetMax{kLargest}, SetPosition{kLargest}, SetPosition{-kLargest}},
         {0, kLargest, 0},
         kLargest},
    };
    return cases;
}

}  // namespace fotomanta::test
