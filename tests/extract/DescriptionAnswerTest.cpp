// The description answer: `var desc='…';` in the charset its address names, and the pictures of
// the description it holds.
#include "extract/DescriptionAnswer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/Error.h"
#include "common/Utf.h"

namespace fotomanta {
namespace {

constexpr std::u16string_view kGbkAddress =
    u"https://desc.example/i2/1.desc%7Cvar%5Edesc%3Bsign%5Eab%3Blang%5Egbk%3Bt%5E1495512189";
constexpr std::u16string_view kUtf8Address =
    u"https://desc.example/i2/1.desc%7Cvar%5Edesc%3Blang%5Eutf-8%3Bt%5E1";
constexpr std::u16string_view kNoCharsetAddress = u"https://desc.example/i2/1.desc%7Cvar%5Edesc";

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// 红色 in GBK, and in UTF-8.
constexpr std::string_view kRedGbk = "\xBA\xEC\xC9\xAB";
constexpr std::string_view kRedUtf8 = "\xE7\xBA\xA2\xE8\x89\xB2";

// A description as the shop answers it: escaped quotes, a linked picture (another item), a
// counting pixel behind a query, and two pictures of its own (one lazy-loaded).
std::string Answer(std::string_view red) {
    return std::string("\r\n var desc='<p style=\\\"text-align: center;\\\">") + std::string(red) +
           "<a href=\\\"//item.example/item.htm?id=2\\\"><img src=\\\"//img.example/other.jpg\\\"></a>"
           "<img src=\\'//img.example/pixel.png?p=start\\'><img "
           "src=\\\"//img.example/1.jpg_430x430q90.jpg\\\">"
           "<img data-ks-lazyload=\\\"https:\\/\\/img.example\\/2.jpg\\\" src=\\\"//img.example/s.gif\\\">"
           "\\n\\u003C\\/p\\x3E';\r\n";
}

const std::u16string kHtml =
    u"<p style=\"text-align: center;\">红色<a href=\"//item.example/item.htm?id=2\"><img "
    u"src=\"//img.example/other.jpg\">"
    u"</a><img src='//img.example/pixel.png?p=start'><img src=\"//img.example/1.jpg_430x430q90.jpg\">"
    u"<img data-ks-lazyload=\"https://img.example/2.jpg\" src=\"//img.example/s.gif\">\n</p>";

TEST(DescriptionAnswer, ReadsTheStatementInTheCharsetTheAddressNames) {
    const struct {
        const char* name;
        std::string answer;
        std::u16string_view address;
    } cases[] = {
        {"GBK, named", Answer(kRedGbk), kGbkAddress},
        {"GBK, where the address names none", Answer(kRedGbk), kNoCharsetAddress},
        {"UTF-8, named", Answer(kRedUtf8), kUtf8Address},
        {"UTF-8, named as lang^utf8", Answer(kRedUtf8), u"https://desc.example/d|var^desc;lang^UTF8;t^1"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + Answer(kRedUtf8), kUtf8Address},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string html = ReadDescriptionAnswer(Bytes(c.answer), c.address);
        EXPECT_EQ(Utf16ToUtf8(html), Utf16ToUtf8(kHtml));
        EXPECT_EQ(FindDescriptionPictures(html, u"https"),
                  (std::vector<std::u16string>{u"https://img.example/1.jpg", u"https://img.example/2.jpg"}));
    }
}

TEST(DescriptionAnswer, EscapesAsScriptHasThem) {
    const std::string answer = "var desc = \"a\\'b\\\"c\\\\d\\/e\\tf\\u7EA2\\u{8272}\\x41\\\r\ng\" ;";
    EXPECT_EQ(Utf16ToUtf8(ReadDescriptionAnswer(Bytes(answer), kUtf8Address)), "a'b\"c\\d/e\tf红色Ag");
    EXPECT_EQ(ReadDescriptionAnswer(Bytes("var desc='';"), kUtf8Address), u"");
    EXPECT_EQ(ReadDescriptionAnswer(Bytes("var desc='x'"), kUtf8Address), u"x");  // no semicolon
}

TEST(DescriptionAnswer, AnythingElseFailsInWords) {
    const struct {
        std::string answer;
        std::u16string message;
    } cases[] = {
        {"", u"the answer is empty"},
        {" \r\n\t", u"the answer is empty"},
        {"<!DOCTYPE html><html><head><title>404 Not Found</title>",
         u"the answer is not a description script (it starts with “<!DOCTYPE html><html><head><title>404 "
         u"No…”)"},
        {"\n\tvar\tdescription='x';",
         u"the answer is not a description script (it starts with “var description='x';”)"},
        {"desc='x';", u"the answer is not a description script (it starts with “desc='x';”)"},
        {"var desc=x;", u"the answer is not a description script (it starts with “var desc=x;”)"},
        {"var desc='<p>", u"the description string is not closed"},
        {"var desc='<p>\\'", u"the description string is not closed"},
        {"var desc='<p>\\", u"the description string is not closed"},
        {"var desc='<p>\n</p>';", u"the description string breaks off at a line end"},
        {"var desc='<p>';\nalert(1);", u"the answer goes on after the description string (with “alert(1);”)"},
        {"var desc='a'b';", u"the answer goes on after the description string (with “b';”)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        try {
            ReadDescriptionAnswer(Bytes(c.answer), kUtf8Address);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(Utf16ToUtf8(error.Message()), Utf16ToUtf8(c.message));
        }
    }
}

TEST(DescriptionAnswer, HugeAndHostileAnswers) {
    // Past 32 MiB it is no description, and is not decoded at all.
    const std::string huge((32u << 20) + 1, 'a');
    try {
        ReadDescriptionAnswer(Bytes(huge), kUtf8Address);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(Utf16ToUtf8(error.Message()),
                  "the answer is 33554433 bytes, more than a description's 32 MiB");
    }
    // Bytes that are no text in the charset become U+FFFD; a long string of escapes reads in one pass.
    EXPECT_EQ(ReadDescriptionAnswer(Bytes("var desc='\xFF\xFE';"), kUtf8Address), u"\uFFFD\uFFFD");
    std::string escapes = "var desc='";
    for (int i = 0; i < 200'000; ++i)
        escapes += "\\u0041\\\\";
    escapes += "';";
    EXPECT_EQ(ReadDescriptionAnswer(Bytes(escapes), kUtf8Address).size(), 400'000u);
}

TEST(DescriptionPictures, PictureRulesOnTheDescriptionsHtml) {
    const std::u16string html =
        u"<p><img src=\"//img.example/1.jpg_.webp\"><IMG SRC=\"//img.example/1.jpg\"><img src=\"data:,x\">"
        u"<img data-src=\"//img.example/2.png\" src=\"//img.example/placeholder.gif\"></p>"
        u"<a href=\"//shop.example/\"><span><img src=\"//img.example/banner.jpg\"></span></a>"
        u"<img src=\"https://img.example/3.gif?x=1\"><img src=\"//img.example/4.gif\"";  // the last tag cut
                                                                                         // off
    EXPECT_EQ(FindDescriptionPictures(html, u"http"),
              (std::vector<std::u16string>{u"http://img.example/1.jpg", u"http://img.example/2.png"}));
    EXPECT_TRUE(FindDescriptionPictures(u"", u"https").empty());
}

}  // namespace
}  // namespace fotomanta
