#include "common/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>

#include "common/Utf.h"

namespace fotomanta {
namespace {

// Only A-Z fold onto a-z: the neighbours of the letter ranges ('@' and '`', '[' and '{') differ
// from their letters by the same bit, and letters beyond ASCII keep their case. Each case runs
// through both forms, as UTF-8 bytes and as UTF-16.
TEST(AsciiCaseTest, OnlyAsciiLettersCompareWithoutCase) {
    const struct {
        std::string a;
        std::string b;
        bool equal;
    } cases[] = {
        {"", "", true},
        {"Content-Type", "content-TYPE", true},
        {"LOCALHOST", "localhost", true},
        {"az09-_", "AZ09-_", true},
        {"@", "`", false},
        {"[", "{", false},
        {"^", "~", false},
        {"https", "http", false},
        {"\u00C9T\u00C9", "\u00E9t\u00E9", false},
        {"\u00C9t\u00E9", "\u00C9T\u00E9", true},
        {"\u0130", "i", false},
        {"\u212A", "k", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal);
        EXPECT_EQ(EqualsIgnoringAsciiCase(c.b, c.a), c.equal);
        EXPECT_EQ(EqualsIgnoringAsciiCase(Utf8ToUtf16(c.a), Utf8ToUtf16(c.b)), c.equal);
    }
}

}  // namespace
}  // namespace fotomanta
