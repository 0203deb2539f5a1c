#include "FileComparison.h"

#include <algorithm>
#include <string>

namespace fotomanta::test {
namespace {

std::string Names(const Files& files) {
    std::string names;
    for (const auto& [name, bytes] : files)
        names += (names.empty() ? "" : " ") + name;
    return names;
}

}  // namespace

::testing::AssertionResult SameFiles(const Files& expected, const Files& actual) {
    for (const auto& [name, bytes] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end())
            return ::testing::AssertionFailure() << name << " is missing; there are: " << Names(actual);
        const std::string& got = found->second;
        if (got != bytes) {
            const auto mismatch = std::mismatch(bytes.begin(), bytes.end(), got.begin(), got.end());
            return ::testing::AssertionFailure()
                   << name << " holds " << got.size() << " bytes, expected " << bytes.size()
                   << "; they differ from offset " << (mismatch.first - bytes.begin());
        }
    }
    for (const auto& [name, bytes] : actual) {
        if (expected.find(name) == expected.end())
            return ::testing::AssertionFailure()
                   << name << " should not be there (" << bytes.size() << " bytes)";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace fotomanta::test
