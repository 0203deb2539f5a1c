#include "extract/Utf8Text.h"

#include <gtest/gtest.h>

#include <random>

#include "common/Utf.h"

namespace fotomanta {
namespace {

// The fast conversion works in blocks of sixteen units; it must give Utf16ToUtf8's bytes wherever a
// non-ASCII unit, a pair or an unpaired surrogate falls relative to a block.
TEST(Utf8TextTest, EqualsTheStandardConversionAcrossBlockEdges) {
    const char16_t specials[] = {u'\0', u'\x7F', u'\x80', u'\u07FF', u'\u0800', u'\u4E3B', u'\uFFFD', u'\uFFFF',
                                 char16_t(0xD800), char16_t(0xDBFF), char16_t(0xDC00), char16_t(0xDFFF)};
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const char16_t special : specials) {
                std::u16string text(length, u'a');
                text[at] = special;
                if (at + 1 < length && special >= 0xD800 && special <= 0xDBFF) {
                    text[at + 1] = char16_t(0xDE00);  // also as a pair
                }
                SCOPED_TRACE(testing::Message() << "length " << length << " at " << at << " unit "
                                                << static_cast<int>(special));
                EXPECT_EQ(Utf8Text(text).View(), Utf16ToUtf8(text));
            }
        }
    }
}

TEST(Utf8TextTest, EqualsTheStandardConversionOnRandomText) {
    const char16_t units[] = {u'a', u'<', u'\n', u'\0', u'\u00E9', u'\u4E3B', char16_t(0xD83D), char16_t(0xDE00),
                              u'\uFFFD'};
    std::mt19937 random(7u);
    for (int round = 0; round < 500; ++round) {
        std::u16string text;
        const std::size_t length = random() % 200;
        for (std::size_t i = 0; i < length; ++i) {
            text.push_back(units[random() % std::size(units)]);
        }
        SCOPED_TRACE(round);
        EXPECT_EQ(Utf8Text(text).View(), Utf16ToUtf8(text));
    }
    EXPECT_EQ(Utf8Text(u"").View(), "");
}

}  // namespace
}  // namespace fotomanta
