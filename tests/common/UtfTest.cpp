#include "common/Utf.h"

#include <gtest/gtest.h>

namespace fotomanta {
namespace {

// Names each parameterised case after its `name` field.
struct CaseName {
    template <typename Info>
    std::string operator()(const Info& testInfo) const {
        return testInfo.param.name;
    }
};

struct Utf16Case {
    const char* name;
    std::u16string utf16;
    std::string utf8;
    friend void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.name; }
};

class Utf16ToUtf8Test : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16ToUtf8Test, EncodesByTheStandard) {
    EXPECT_EQ(Utf16ToUtf8(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ToUtf8Test,
    testing::Values(Utf16Case{"empty", u"", ""}, Utf16Case{"ascii", u"http://img", "http://img"},
                    Utf16Case{"nul", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
                    Utf16Case{"two_byte", u"\u00e9\u0085", "\xC3\xA9\xC2\x85"},
                    Utf16Case{"three_byte", u"\u4e3b\u56fe\u2028", "\xE4\xB8\xBB\xE5\x9B\xBE\xE2\x80\xA8"},
                    Utf16Case{"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
                    Utf16Case{"lone_high", std::u16string{u'a', char16_t(0xD800), u'b'},
                              "a\xEF\xBF\xBD"
                              "b"},
                    Utf16Case{"lone_low", std::u16string{char16_t(0xDC00)}, "\xEF\xBF\xBD"},
                    Utf16Case{"high_at_end", std::u16string{u'x', char16_t(0xDBFF)}, "x\xEF\xBF\xBD"},
                    Utf16Case{"reversed_pair", std::u16string{char16_t(0xDC00), char16_t(0xD800)},
                              "\xEF\xBF\xBD\xEF\xBF\xBD"}),
    CaseName());

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8ToUtf16Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16Test, DecodesByTheStandard) {
    EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToUtf16Test,
                         testing::Values(Utf8Case{"ascii", "jpg", u"jpg"},
                                         Utf8Case{"cjk", "\xE4\xB8\xBB\xE5\x9B\xBE", u"\u4e3b\u56fe"},
                                         Utf8Case{"pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
                                         Utf8Case{"stray_continuation",
                                                  "a\x80"
                                                  "b",
                                                  u"a\uFFFDb"},
                                         Utf8Case{"truncated_sequence", "\xE4\xB8", u"\uFFFD"},
                                         Utf8Case{"truncated_then_ascii", "\xE4\xB8z", u"\uFFFDz"},
                                         Utf8Case{"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
                                         Utf8Case{"encoded_surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                                         Utf8Case{"above_unicode", "\xF4\x90\x80\x80",
                                                  u"\uFFFD\uFFFD\uFFFD\uFFFD"}),
                         CaseName());

TEST(Utf, RoundTripKeepsValidText) {
    const std::u16string text = u"\u4e3b\u56fe09-05-07 http://img01/a.jpg \U0001F600";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
}

}  // namespace
}  // namespace fotomanta
