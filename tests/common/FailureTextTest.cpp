#include "common/FailureText.h"

#include <gtest/gtest.h>

#include "common/Error.h"

namespace fotomanta {
namespace {

TEST(FailureDisplayText, AppendsAFullStopOnlyAboveFullStop) {
    const struct {
        std::u16string message;
        std::u16string shown;
    } cases[] = {
        {u"", u""},
        {u"I/O error 183", u"I/O error 183."},
        {u"HTTP/1.1 404 Not Found", u"HTTP/1.1 404 Not Found."},
        {u"Connection Closed Gracefully.", u"Connection Closed Gracefully."},
        {u"Socket Error # 10061\r\nConnection refused.", u"Socket Error # 10061\r\nConnection refused."},
        {u"\u8bf7\u5148\u6dfb\u52a0", u"\u8bf7\u5148\u6dfb\u52a0."},
        {u"wow!", u"wow!"},
        {u"a-", u"a-"},
        {u"a/", u"a/."},
        {u"line\n", u"line\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FailureDisplayText(c.message), c.shown);
    }
}

TEST(Error, CarriesItsMessageInBothEncodings) {
    const Error error(u"Cannot create file \"/tmp/\u4e3b\u56fe\"");
    EXPECT_EQ(error.Message(), u"Cannot create file \"/tmp/\u4e3b\u56fe\"");
    EXPECT_STREQ(error.what(), "Cannot create file \"/tmp/\xE4\xB8\xBB\xE5\x9B\xBE\"");
}

}  // namespace
}  // namespace fotomanta
