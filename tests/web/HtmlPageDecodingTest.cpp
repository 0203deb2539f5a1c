#include "web/HtmlPageDecoding.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "common/Utf.h"
#include "support/Fixture.h"
#include "web/MetaCharsetPrescan.h"

namespace fotomanta {
namespace {

std::u16string Decode(const std::string& bytes, std::string_view answerCharset) {
    return DecodeHtmlPage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                          answerCharset);
}

// "商品" (goods) in GBK and in UTF-8.
const std::string kGoodsGbk = "\xC9\xCC\xC6\xB7";
const std::string kGoodsUtf8 = "\xE5\x95\x86\xE5\x93\x81";
const std::u16string kGoods = u"商品";

struct DecodingCase {
    const char* name;
    std::string bytes;
    std::string answerCharset;
    std::u16string text;
};

TEST(HtmlPageDecoding, ChoosesTheCharsetAsABrowserSavedThePage) {
    const std::string gbkMeta = "<meta charset=\"gbk\">";
    const std::string padding(1100, ' ');
    const DecodingCase cases[] = {
        {"byte-order mark before everything", "\xEF\xBB\xBF" + gbkMeta + kGoodsUtf8, "gbk",
         u"<meta charset=\"gbk\">商品"},
        {"byte-order mark, then an invalid byte",
         "\xEF\xBB\xBF"
         "a\xFF"
         "b",
         "", u"a\uFFFDb"},
        {"UTF-16LE byte-order mark",
         std::string("\xFF\xFE"
                     "a\0\x46\x55",
                     6),
         "gbk", u"a商"},
        {"valid UTF-8 under a gbk meta", gbkMeta + kGoodsUtf8, "", u"<meta charset=\"gbk\">商品"},
        {"valid UTF-8 under a gbk answer", kGoodsUtf8, "gbk", kGoods},
        {"GBK bytes with their meta", gbkMeta + kGoodsGbk, "", u"<meta charset=\"gbk\">商品"},
        {"GBK bytes, http-equiv meta",
         "<META HTTP-EQUIV=Content-Type CONTENT='text/html; charset=GB2312'>" + kGoodsGbk, "",
         u"<META HTTP-EQUIV=Content-Type CONTENT='text/html; charset=GB2312'>商品"},
        {"content charset without http-equiv counts for nothing",
         "<meta content=\"text/html; charset=gbk\">\xC9", "", u"<meta content=\"text/html; charset=gbk\">É"},
        {"the answer's charset before the meta", "<meta charset=\"big5\">" + kGoodsGbk, "GBK",
         u"<meta charset=\"big5\">商品"},
        {"an unknown answer charset gives way to the meta", gbkMeta + kGoodsGbk, "x-unknown",
         u"<meta charset=\"gbk\">商品"},
        {"a meta in a comment is none", "<!-- <meta charset=gbk> -->\xC9\xCC", "",
         u"<!-- <meta charset=gbk> -->ÉÌ"},
        {"a meta inside another tag's value is none", "<a title='<meta charset=gbk>'>\xC9", "",
         u"<a title='<meta charset=gbk>'>É"},
        // A page saved from the DOM carries injected scripts first; the parser still meets the meta.
        {"a meta behind the first 1024 bytes", padding + gbkMeta + kGoodsGbk, "",
         Utf8ToUtf16(padding) + u"<meta charset=\"gbk\">商品"},
        {"a meta in a late script is none", padding + "<script>'" + gbkMeta + "'</script>\x80", "",
         Utf8ToUtf16(padding) + u"<script>'<meta charset=\"gbk\">'</script>€"},
        {"nothing named: windows-1252", "caf\xE9 \x80", "", u"café €"},
        {"invalid GBK bytes",
         gbkMeta + "\xC9\xCC\xFF"
                   "a",
         "", u"<meta charset=\"gbk\">商\uFFFDa"},
        {"a cut GBK pair at the end", kGoodsGbk + "\xC9", "gbk", u"商品\uFFFD"},
        {"empty", "", "gbk", u""},
    };
    for (const DecodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes, c.answerCharset), c.text);
    }
}

TEST(HtmlPageDecoding, PrescanReadsMetaAttributesAsHtmlDoes) {
    const std::pair<std::string, std::string> cases[] = {
        {"<meta charset=gbk>", "gbk"},
        {"<meta charset = ' utf-8 ' >", "utf-8"},
        {"<meta/charset=\"GB2312\">", "GB2312"},
        {"<meta http-equiv=\"refresh\" content=\"0; charset=gbk\">", ""},
        {"<meta content=\"text/html; charset='Shift_JIS'\" http-equiv=\"Content-Type\">", "Shift_JIS"},
        {"<meta charset=\"utf-16le\">", "UTF-8"},
        {"<meta name=x><meta charset=gbk>", "gbk"},
        {"<metacharset=gbk>", ""},
        {"<meta charset=\"gbk", ""},
        {"<!--><meta charset=gbk>", "gbk"},
        {"<meta charset=gbk charset=big5>", "gbk"},
    };
    for (const auto& [page, charset] : cases) {
        SCOPED_TRACE(page);
        EXPECT_EQ(
            PrescanMetaCharset(std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size())),
            charset);
    }
}

// The real GBK copy names its charset 155 KB into the page, behind the scripts the browser put first.
TEST(HtmlPageDecoding, RealGbkPageReadsLikeItsUtf8Copy) {
    const std::u16string gbk = Decode(test::ReadRealPage("tmall-2020-iphone11-gbk.html"), "");
    const std::u16string utf8 = Decode(test::ReadRealPage("tmall-2020-iphone11-utf8.html"), "");
    const std::u16string title =
        u"<title>【官网价直降】Apple/苹果 iPhone 11 "
        u"4G全网通智能手机正品苏宁易购官方旗舰店苹果11-tmall.com天猫</title>";
    EXPECT_NE(gbk.find(title), std::u16string::npos);
    EXPECT_NE(utf8.find(title), std::u16string::npos);
    // The same text but for the few characters GBK has no code for, which the re-encoding made "?".
    ASSERT_EQ(gbk.find(title), utf8.find(title));
    EXPECT_EQ(gbk.substr(0, 300'000), utf8.substr(0, 300'000));
}

}  // namespace
}  // namespace fotomanta
