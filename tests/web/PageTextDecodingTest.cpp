/*
 * Checks the way from a Content-Type header to page text in three separate stages: reading the
 * charset parameter, finding the code page for that name, and decoding the bytes. Reading and
 * decoding run as tables of named cases, the lookup as a loop over pairs. The stages meet in the
 * names: one that the lookup leaves out, such as CP936, is decoded as Latin-1, one character per
 * byte. A last test decodes a whole real page in GBK and walks it against the same page in UTF-8.
 */
#include "web/PageTextDecoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Utf.h"
#include "support/Fixture.h"
#include "web/CharsetTable.h"

namespace fotomanta {
namespace {

// One header and the charset expected from it. The name becomes part of the test's name, so it may
// hold only letters, digits and underscores and has to be unique in the suite.
struct ParameterCase {
    const char* name;
    std::string contentType;
    std::string charset;
    // GoogleTest finds this by argument-dependent lookup and prints the short name where it would
    // otherwise dump the object's bytes.
    friend void PrintTo(const ParameterCase& c, std::ostream* os) { *os << c.name; }
};

// Adds nothing to the base; it gives the suite its name and its parameter type.
class CharsetParameterReading : public testing::TestWithParam<ParameterCase> {};

// The value is compared exactly, so "GbK" has to come back as written. Ignoring case is left to
// the lookup.
TEST_P(CharsetParameterReading, FollowsMimeParameterRules) {
    EXPECT_EQ(CharsetParameter(GetParam().contentType), GetParam().charset);
}

// A missing parameter, an empty value and a name without "=" all give "", so a caller cannot tell
// them apart. A semicolon inside quotes does not split: in a="x;charset=no"; charset=GBK the
// quoted part belongs to a, and the result is GBK. Inside quotes a backslash keeps the next
// character, so the header value "a\"b\\c" reads as a"b\c. Text before the first semicolon is the
// media type, so a header of just charset=GBK names no charset.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharsetParameterReading,
    testing::Values(ParameterCase{"plain", "text/html; charset=GBK", "GBK"},
                    ParameterCase{"lower_case", "text/html;charset=gbk", "gbk"},
                    ParameterCase{"name_in_any_case", "text/html; CharSet=GbK", "GbK"},
                    ParameterCase{"quoted", "text/html; charset=\"GBK\"", "GBK"},
                    ParameterCase{"spaces_around", "text/html ;  charset = GBK  ", "GBK"},
                    ParameterCase{"spaces_around_quoted", "text/html; charset= \"GBK\" ; q=1", "GBK"},
                    ParameterCase{"after_other_parameter", "text/html; level=1; charset=utf-8", "utf-8"},
                    ParameterCase{"before_other_parameter", "text/html; charset=utf-8; level=1", "utf-8"},
                    ParameterCase{"semicolon_in_quotes", "text/html; a=\"x;charset=no\"; charset=GBK", "GBK"},
                    ParameterCase{"semicolon_inside_value", "text/html; charset=\"a;b\"", "a;b"},
                    ParameterCase{"backslash_escape", "text/html; charset=\"a\\\"b\\\\c\"", "a\"b\\c"},
                    ParameterCase{"unclosed_quote", "text/html; charset=\"GBK", "GBK"},
                    ParameterCase{"first_counts", "text/html; charset=GBK; charset=utf-8", "GBK"},
                    ParameterCase{"no_parameters", "text/html", ""}, ParameterCase{"empty", "", ""},
                    ParameterCase{"empty_value", "text/html; charset=", ""},
                    ParameterCase{"parameter_without_equals", "text/html; charset; x=1", ""},
                    ParameterCase{"only_in_media_type", "charset=GBK", ""},
                    ParameterCase{"similar_name", "text/html; xcharset=GBK", ""}),
    [](const auto& p) { return std::string(p.param.name); });

// Case does not matter but the rest of the name has to match in full: "GBK " with a trailing space
// finds nothing. An unlisted name gives nullopt and no neighbouring page, so GB18030 and CP936 do
// not become 936, and the Latin-1 cases of PageDecoding rest on that.
TEST(CharsetTable, NamesTheShopUsesAndLeavesOutTheRest) {
    const std::vector<std::pair<std::string, std::optional<unsigned>>> cases = {{"GBK", 936u},
                                                                                {"gbk", 936u},
                                                                                {"GB2312", 936u},
                                                                                {"gb_2312-80", 936u},
                                                                                {"csGB2312", 936u},
                                                                                {"CHINESE", 936u},
                                                                                {"iso-ir-58", 936u},
                                                                                {"csISO58GB231280", 936u},
                                                                                {"csGBK", 936u},
                                                                                {"UTF-8", 65001u},
                                                                                {"utf-8", 65001u},
                                                                                {"ISO-8859-1", 28591u},
                                                                                {"latin1", 28591u},
                                                                                {"l1", 28591u},
                                                                                {"csISOLatin1", 28591u},
                                                                                {"iso-8859-15", 28605u},
                                                                                {"ISO-8859-13", 28603u},
                                                                                {"windows-1252", 1252u},
                                                                                {"IBM866", 866u},
                                                                                {"cp-is", 861u},
                                                                                {"KOI8-R", 20866u},
                                                                                {"koi8-u", 21866u},
                                                                                {"Shift_JIS", 932u},
                                                                                {"EUC-JP", 20932u},
                                                                                {"EUC-KR", 949u},
                                                                                {"Big5", 950u},
                                                                                {"ISO-2022-JP", 50220u},
                                                                                {"UTF-16LE", 1200u},
                                                                                {"UTF-16BE", 1201u},
                                                                                {"us-ascii", 20127u},
                                                                                {"ANSI_X3.4-1968", 20127u},
                                                                                {"GB18030", std::nullopt},
                                                                                {"CP936", std::nullopt},
                                                                                {"MS936", std::nullopt},
                                                                                {"windows-936", std::nullopt},
                                                                                {"", std::nullopt},
                                                                                {"GBK ", std::nullopt},
                                                                                {"x-unknown", std::nullopt}};
    for (const auto& [name, codePage] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CodePageForCharset(name), codePage);
    }
}

// Converting char to uint8_t works modulo 256, so "\xD6" arrives as 0xD6 even where char is
// signed. The length comes from the view, so zero bytes inside the text are kept.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Page bytes, the charset name and the UTF-16 text expected. A std::string made from a plain
// literal stops at the first zero byte, so a case with zeros, like the UTF-16LE one, has to pass
// the length as well.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string charset;
    std::u16string text;
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class PageDecoding : public testing::TestWithParam<DecodeCase> {};

// The charset is handed over as a bare name; no header is involved here.
TEST_P(PageDecoding, DecodesByTheCharset) {
    EXPECT_EQ(DecodePageText(Bytes(GetParam().bytes), GetParam().charset), GetParam().text);
}

// Two characters of two bytes each: D6 D0 is U+4E2D and CE C4 is U+6587. Read as Latin-1 the same
// bytes give four characters, which is how the fallback cases are told from the GBK ones.
const std::string kGbkZhongWen = "\xD6\xD0\xCE\xC4";  // 中文 in GBK

// Literals are split after some hex escapes because "\x20A" would read as one escape. The
// user-defined cases pin the ends of the areas. AAA1 to AFFE and F8A1 to FEFE hold 13 rows of 94,
// 1222 characters, so they run from U+E000 to U+E4C5 and A140 starts at U+E4C6. Rows from A1 on
// hold 96, as trail byte 7F is skipped: A45B is 3 * 96 + 27 = 315 further on, U+E601. The single
// byte 80 shows the charset at work: U+0080 in Latin-1, the euro sign in windows-1252 and GBK.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageDecoding,
    testing::Values(DecodeCase{"gbk", "<p>" + kGbkZhongWen + "</p>", "GBK", u"<p>\u4e2d\u6587</p>"},
                    DecodeCase{"gbk_lower_case", kGbkZhongWen, "gbk", u"\u4e2d\u6587"},
                    DecodeCase{"gb2312", kGbkZhongWen, "GB2312", u"\u4e2d\u6587"},
                    DecodeCase{"gb_2312_80", kGbkZhongWen, "GB_2312-80", u"\u4e2d\u6587"},
                    DecodeCase{"cs_iso58", kGbkZhongWen, "csISO58GB231280", u"\u4e2d\u6587"},
                    DecodeCase{"chinese", kGbkZhongWen, "chinese", u"\u4e2d\u6587"},
                    DecodeCase{"utf8", "\xE4\xB8\xAD\xE6\x96\x87", "UTF-8", u"\u4e2d\u6587"},
                    DecodeCase{"utf8_bom_kept", "\xEF\xBB\xBFok", "utf-8", u"\uFEFFok"},
                    DecodeCase{"utf16le_bom_kept",
                               std::string("\xFF\xFE"
                                           "A\0",
                                           4),
                               "UTF-16LE", u"\uFEFFA"},
                    DecodeCase{"gb18030_as_latin1", kGbkZhongWen, "GB18030", u"\u00D6\u00D0\u00CE\u00C4"},
                    DecodeCase{"cp936_as_latin1", kGbkZhongWen, "CP936", u"\u00D6\u00D0\u00CE\u00C4"},
                    DecodeCase{"ms936_as_latin1", kGbkZhongWen, "MS936", u"\u00D6\u00D0\u00CE\u00C4"},
                    DecodeCase{"empty_charset_as_latin1", "\x80\xFF", "", u"\u0080\u00FF"},
                    DecodeCase{"unknown_as_latin1", "\xE9", "x-klingon", u"\u00E9"},
                    // HZ-GB-2312 has a Windows code page (52936) that this system cannot supply.
                    DecodeCase{"unsupported_as_latin1", "~{", "HZ-GB-2312", u"~{"},
                    DecodeCase{"latin1", "\xE9", "ISO-8859-1", u"\u00E9"},
                    DecodeCase{"windows1252", "\x80", "windows-1252", u"\u20AC"},
                    DecodeCase{"empty_body", "", "GBK", u""},
                    // Invalid GBK: each byte that starts no valid sequence becomes U+FFFD on its own, so
                    // the ASCII byte behind a bad lead byte survives.
                    DecodeCase{"gbk_bad_trail_keeps_ascii",
                               "\x81\x20"
                               "A",
                               "GBK", u"\uFFFD A"},
                    DecodeCase{"gbk_lead_at_end", "A\xD6", "GBK", u"A\uFFFD"},
                    DecodeCase{"gbk_ff",
                               "\xFF"
                               "A",
                               "GBK", u"\uFFFDA"},
                    DecodeCase{"gbk_euro", "\x80", "GBK", u"\u20AC"},
                    // GBK's user-defined areas map to private use, as Windows code page 936 does.
                    DecodeCase{"gbk_user_defined_aaa1", "\xAA\xA1", "GBK", u"\uE000"},
                    DecodeCase{"gbk_user_defined_fefe", "\xFE\xFE", "GBK", u"\uE4C5"},
                    DecodeCase{"gbk_user_defined_a140", "\xA1\x40", "GBK", u"\uE4C6"},
                    DecodeCase{"gbk_user_defined_a45b", "\xA4\x5B", "GBK", u"\uE601"},
                    DecodeCase{"gbk_user_defined_a7a0", "\xA7\xA0", "GBK", u"\uE765"},
                    DecodeCase{"gbk_a17f_is_invalid", "\xA1\x7F", "GBK", u"\uFFFD\u007F"}),
    [](const auto& p) { return std::string(p.param.name); });

std::vector<std::uint8_t> ReadFixture(const std::string& name) {
    const std::string bytes = test::ReadRealPage(name);
    return {bytes.begin(), bytes.end()};
}

// The real Tmall page in GBK bytes carries icon-font glyphs in GBK's user-defined area (A4 5B and
// others); with code page 936 it decodes to the text of its UTF-8 original. Only the 5 characters
// that have no GBK form differ: the one who re-encoded the page wrote "?" for them.
TEST(PageDecoding, RealGbkPageMatchesItsUtf8Original) {
    const std::vector<std::uint8_t> gbk = ReadFixture("tmall-2020-iphone11-gbk.html");
    const std::vector<std::uint8_t> utf8 = ReadFixture("tmall-2020-iphone11-utf8.html");
    // Pins the fixtures byte for byte in length, so a copy altered on the way, say by converted
    // line ends, stops the test here and not as a puzzling difference further down.
    ASSERT_EQ(gbk.size(), 778811u);
    ASSERT_EQ(utf8.size(), 782744u);

    const std::u16string decoded = DecodePageText(gbk, "gbk");
    // The expected text goes through Utf8ToUtf16 and not DecodePageText, so the function under
    // test does not supply its own answer.
    const std::u16string original = Utf8ToUtf16(std::string(utf8.begin(), utf8.end()));
    std::vector<std::size_t> differences;
    // i walks the decoded text and j the original, both in UTF-16 units. They move together while
    // the units agree and apart only at a replaced character.
    std::size_t i = 0, j = 0;
    while (i < decoded.size() && j < original.size()) {
        if (decoded[i] == original[j]) {
            ++i;
            ++j;
            continue;
        }
        // Any other difference ends the test at once, because the two texts could no longer be
        // lined up. A question mark that stands in both texts matches above and is not counted.
        ASSERT_EQ(decoded[i], u'?') << "at " << i;
        differences.push_back(i);
        ++i;
        // One "?" stands for a whole character. One above U+FFFF takes two units in the original,
        // so i moves by 1 and j by 2 to meet again behind it.
        j += IsHighSurrogate(original[j]) ? 2u : 1u;
    }
    // The loop ends as soon as either text runs out, so both positions are checked; a leftover
    // tail in one of them would otherwise pass unseen.
    EXPECT_EQ(i, decoded.size());
    EXPECT_EQ(j, original.size());
    EXPECT_EQ(differences.size(), 5u);
    // U+FFFD marks bytes that form no valid sequence, so its absence means the whole page could be
    // read.
    EXPECT_EQ(decoded.find(u'\uFFFD'), std::u16string::npos);
    EXPECT_NE(decoded.find(u'\uE601'), std::u16string::npos);  // A4 5B, where strict GBK stops
}

}  // namespace
}  // namespace fotomanta
