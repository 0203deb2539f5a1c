// A failure's message as one line of a list's page and summary lines.
#include <gtest/gtest.h>

#include "cli/FailureReason.h"

namespace fotomanta {
namespace {

// The full stop follows the failure display's rule: none after a character below ".", such as ")".
TEST(FailureReasonTest, OneLineWithTheFullStop) {
    const struct {
        std::u16string message;
        std::string line;
    } cases[] = {
        {u"HTTP/1.1 404 Not Found", "HTTP/1.1 404 Not Found."},
        {u"Socket Error # 11001\r\nHost not found.", "Socket Error # 11001 Host not found."},
        {u"Socket Error # 10061\nConnection refused.", "Socket Error # 10061 Connection refused."},
        {u"first\r\n\r\nsecond", "first second."},
        {u"ends with a line end\r\n", "ends with a line end."},
        {u"\r\n", "it failed with an empty message"},
        {u"\r\nstarts with one", "starts with one."},
        {u"the answer is not a description script (it starts with \u201C<html>\u201D)",
         "the answer is not a description script (it starts with \u201C<html>\u201D)"},
        {u"", "it failed with an empty message"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(FailureReason(c.message), c.line);
    }
}

}  // namespace
}  // namespace fotomanta
