#include "platform/CodePageDecoder.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace fotomanta {
namespace {

std::u16string Decode(unsigned codePage, std::string_view bytes) {
    const CodePageDecoder decoder(codePage);
    EXPECT_TRUE(decoder.Available()) << codePage;
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    return decoder.Decode(data);
}

struct CodePageCase {
    const char* name;
    unsigned codePage;
    std::string bytes;
    std::u16string text;
    friend void PrintTo(const CodePageCase& c, std::ostream* os) { *os << c.name; }
};

class CodePageDecoding : public testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageDecoding, DecodesLikeWindows) {
    EXPECT_EQ(Decode(GetParam().codePage, GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodePageDecoding,
    testing::Values(CodePageCase{"gbk", 936, "\xD6\xD0\xCE\xC4", u"\u4e2d\u6587"},
                    CodePageCase{"shift_jis", 932, "\x82\xA0", u"\u3042"},
                    CodePageCase{"euc_jp", 20932, "\xA4\xA2", u"\u3042"},
                    CodePageCase{"iso_2022_jp", 50220, "\x1B$B$\"\x1B(B", u"\u3042"},
                    CodePageCase{"big5", 950, "\xA4\xA4", u"\u4e2d"},
                    CodePageCase{"uhc", 949, "\xB0\xA1", u"\uAC00"},
                    CodePageCase{"koi8_r", 20866, "\xC1", u"\u0430"},
                    CodePageCase{"latin1_byte_for_byte", 28591, std::string("\x00\x80\xFF", 3),
                                 std::u16string(u"\u0000\u0080\u00FF", 3)},
                    CodePageCase{"latin9_euro", 28605, "\xA4", u"\u20AC"},
                    CodePageCase{"ibm437", 437, "\xB0", u"\u2591"},
                    CodePageCase{"windows1252_undefined_byte", 1252,
                                 "a\x81"
                                 "b",
                                 u"a\uFFFDb"},
                    CodePageCase{"ascii_high_byte", 20127, "a\xE9", u"a\uFFFD"},
                    CodePageCase{"utf16le_bom_kept", 1200,
                                 std::string("\xFF\xFE"
                                             "A\0",
                                             4),
                                 u"\uFEFFA"},
                    CodePageCase{"utf16be_bom_kept", 1201, std::string("\xFE\xFF\0A", 4), u"\uFEFFA"},
                    CodePageCase{"utf16le_pair", 1200, std::string("\x3D\xD8\x00\xDE", 4), u"\U0001F600"},
                    CodePageCase{"utf16le_odd_byte", 1200, std::string("A\0B", 3), u"A\uFFFD"},
                    CodePageCase{"utf8_bom_kept", 65001, "\xEF\xBB\xBFx", u"\uFEFFx"},
                    CodePageCase{"utf8_maximal_subpart", 65001, "\xE4\xB8z\xC0\xAF", u"\uFFFDz\uFFFD\uFFFD"},
                    CodePageCase{"empty", 936, "", u""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CodePageDecoder, UnknownCodePagesAreNotAvailable) {
    for (unsigned codePage : {0u, 52936u, 12345u}) {
        SCOPED_TRACE(codePage);
        EXPECT_FALSE(CodePageDecoder(codePage).Available());
    }
}

TEST(CodePageDecoder, LongInputCrossesTheConverterChunks) {
    // Far more text than one output chunk, with invalid and user-defined bytes near the seams.
    std::string bytes;
    std::u16string expected;
    for (int i = 0; i < 20000; ++i) {
        bytes +=
            "\xD6\xD0"
            "a";
        expected += u"\u4e2da";
        if (i % 997 == 0) {
            bytes += "\xA4\x5B\xFF";
            expected += u"\uE601\uFFFD";
        }
    }
    EXPECT_EQ(Decode(936, bytes), expected);
}

TEST(CodePageDecoder, DecodesAgainFromTheInitialState) {
    // A shift sequence left open by one page must not change how the next one decodes.
    const CodePageDecoder decoder(50220);
    const std::string open = "\x1B$B$\"";
    EXPECT_EQ(decoder.Decode(std::vector<std::uint8_t>(open.begin(), open.end())), u"\u3042");
    const std::string plain = "$\"";
    EXPECT_EQ(decoder.Decode(std::vector<std::uint8_t>(plain.begin(), plain.end())), u"$\"");
}

}  // namespace
}  // namespace fotomanta
