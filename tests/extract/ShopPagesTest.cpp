// The item pages of 1688 and AliExpress on hand-made pages: the layouts the real pages lack (a
// 1688 page saved from the rendered DOM, AliExpress's 2025 data), how the shop is known, each
// shop's full size, the sign-in rule on both sides, and the script data's reading itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Error.h"
#include "common/Utf.h"
#include "extract/AliExpressItem.h"
#include "extract/AlibabaOffer.h"
#include "extract/DescriptionAnswer.h"
#include "extract/ItemPage.h"
#include "extract/ScriptJson.h"
#include "extract/ShopAddress.h"
#include "support/ItemOptionLines.h"

namespace fotomanta {
namespace {

using Addresses = std::vector<std::u16string>;
using test::Lines;

// Each case's text through `rule`, beside what it should give.
template <typename Rule>
void ExpectEachGives(std::initializer_list<std::pair<std::u16string, std::u16string>> cases, Rule rule) {
    // The text serves as the trace, so a failure names its input. Both sides are compared as UTF-8
    // for readable messages, and a failed pair does not keep the others from being checked.
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(Utf16ToUtf8(text));
        EXPECT_EQ(Utf16ToUtf8(rule(text)), Utf16ToUtf8(expected));
    }
}

// The shop's name as UTF-8, to be compared with plain literals; it is empty for a page that
// belongs to none of the known shops.
std::string ShopOf(const ItemPage& page) {
    return Utf16ToUtf8(ShopName(page.shop));
}

// A 1688 offer page as the browser's "save page" writes the rendered DOM: the gallery only in its
// img.od-gallery-img (at 220x220 and as webp), the data one level deeper than the served page's,
// a name with white space around it, a value without a picture, the video, and a slider check that one of its
// parts loaded.
const std::u16string kRenderedOffer =
    u"<!DOCTYPE html><html><head><title>瑜伽袜 - 阿里巴巴</title></head><body>"
    u"<div class=\"od-gallery\"><img class=\"od-gallery-img active\" "
    u"src=\"https://cbu01.alicdn.com/img/ibank/O1CN01a_!!1-0-cib.220x220.jpg\">"
    u"<img class=\"od-gallery-img\" src=\"//cbu01.alicdn.com/img/ibank/O1CN01b_!!1-0-cib.jpg_.webp\">"
    u"<img class=\"od-gallery-img\" "
    u"data-src=\"https://cbu01.alicdn.com/img/ibank/O1CN01c_!!1-0-cib.jpg_b.jpg\" "
    u"src=\"data:image/gif;base64,R0lGOD\"><img class=\"other\" src=\"https://cbu01.alicdn.com/x.jpg\"></div>"
    u"<iframe src=\"https://detail.1688.com/_____tmd_____/punish?x5secdata=1\"></iframe>"
    u"<script>window.contextPath='/x';window.context = (function(b,d){var c=d.module||{};/* } */"
    u"return d})(window.contextPath, {\"result\":{\"data\":{\"page\":{\"Root\":{\"fields\":{\"dataJson\":{"
    u"\"tempModel\":{\"offerId\":730000000001,\"offerTitle\":\"瑜伽袜\"},"
    u"\"skuModel\":{\"skuProps\":[{\"prop\":\"颜色\",\"value\":[{\"name\":\" 白色\\n\",\"imageUrl\":"
    u"\"https://cbu01.alicdn.com/img/ibank/O1CN01w_!!1-0-cib.jpg_220x220.jpg\"},{\"name\":\"黑色\"}]},"
    u"{\"prop\":\"尺码\",\"value\":[{\"name\":\"均码\"}]}]},"
    u"\"video\":{\"coverUrl\":\"https://img.alicdn.com/cover.jpg\",\"duration\":42,\"videoUrl\":"
    u"\"https://cloud.video.taobao.com/play/u/1/p/1/e/6/t/1/400.mp4\"}}}},"
    u"\"gallery\":{\"fields\":{\"subject\":\"专业瑜伽袜 \\\"加厚\\\"\"}}}}}, \"x\": {1: 2}});</script>"
    u"</body></html>";

// One page is read for all its facts, because the rendered form scatters them: the gallery is in
// the markup, while title, id, options and video are in the script's data. No address is passed,
// so shop and id have to come from the page itself.
TEST(ShopPages, OfferPageSavedFromTheRenderedPageIsAnItemPage) {
    const ItemPage page = ReadItemPage(kRenderedOffer, u"https");
    EXPECT_EQ(ShopOf(page), "1688");
    EXPECT_EQ(Utf16ToUtf8(page.item), "730000000001");
    // Three titles compete here. The data's subject wins over offerTitle and over the title
    // element, and its escaped quotes are decoded.
    EXPECT_EQ(Utf16ToUtf8(page.title), "专业瑜伽袜 \"加厚\"");
    // Three forms of reduced address give full size: .220x220.jpg, .jpg_.webp and .jpg_b.jpg. The
    // third image has a data: placeholder as src, so its address comes from data-src. The image
    // with another class stands in the same div and stays out.
    EXPECT_EQ(page.gallery, (Addresses{u"https://cbu01.alicdn.com/img/ibank/O1CN01a_!!1-0-cib.jpg",
                                       u"https://cbu01.alicdn.com/img/ibank/O1CN01b_!!1-0-cib.jpg",
                                       u"https://cbu01.alicdn.com/img/ibank/O1CN01c_!!1-0-cib.jpg"}));
    // The name loses the space and the line break around it. 黑色 has no picture and the sizes have
    // none either, so a single option is left of the two groups.
    EXPECT_EQ(Lines(page.options),
              Lines({{u"颜色", u"白色", u"https://cbu01.alicdn.com/img/ibank/O1CN01w_!!1-0-cib.jpg"}}));
    EXPECT_EQ(Utf16ToUtf8(page.video), "https://cloud.video.taobao.com/play/u/1/p/1/e/6/t/1/400.mp4");
    EXPECT_EQ(Utf16ToUtf8(page.videoCover), "https://img.alicdn.com/cover.jpg");
    // The data's duration is taken over as it stands, as a number of seconds.
    EXPECT_EQ(page.videoSeconds, 42);
    EXPECT_FALSE(page.signInPage) << "the slider frame of one part does not hide the item";
}

// Without offerImgList the gallery is mainImage; without subject and offerId, the page's title and
// address name the item.
TEST(ShopPages, OfferTitleFallsBackToThePageTitleWithoutTheShopsName) {
    // The offerImgList is present but empty, and an empty list has to count as none, or the page
    // would have no gallery. The data names neither subject nor offerId, which leaves the title
    // element and the address.
    const std::u16string page =
        u"<title>瑜伽袜 - 阿里巴巴</title><script>window.context = (function(b,d){return "
        u"d})(window.contextPath,"
        u"{\"offerImgList\":[],\"mainImage\":[\"https://cbu01.alicdn.com/a.jpg_.webp\"]});</script>";
    // The third argument is the page's own address. The id is the number between the last slash
    // and .html, and the query behind it does not matter.
    const ItemPage item = ReadItemPage(page, u"https", u"https://detail.1688.com/offer/612345.html?spm=a");
    EXPECT_EQ(Utf16ToUtf8(item.title), "瑜伽袜");
    EXPECT_EQ(Utf16ToUtf8(item.item), "612345") << "the id from the address";
    EXPECT_EQ(item.gallery, Addresses{u"https://cbu01.alicdn.com/a.jpg"});
}

// Taobao's and Tmall's data name the video as videoUrl, where they name one, and its cover as
// coverUrl; a cover without a video is none.
TEST(ShopPages, ShopPageVideoWhereItsDataNamesOne) {
    // Each case has the same gallery, so the cases differ in their video data alone.
    const std::u16string gallery =
        u"<script>var g_config = {auctionImages: [\"//img.alicdn.com/main.jpg\"]};</script>";
    // The first video address has no scheme and receives https, as does its cover. The second is
    // an ftp address and is refused; its cover is a good https address but goes with it, because a
    // cover needs a video. The third page has no video data at all.
    const struct {
        std::u16string page;
        std::u16string video;
        std::u16string cover;
    } cases[] = {
        {gallery + u"<script>TShop.Setup({\"itemDO\":{\"videoUrl\":\"//cloud.video.taobao.com/play/"
                   u"1.mp4\",\"coverUrl\":\"//img.alicdn.com/cover.jpg\"}})</script>",
         u"https://cloud.video.taobao.com/play/1.mp4", u"https://img.alicdn.com/cover.jpg"},
        {gallery + u"<script>var v = {videoUrl: 'ftp://cloud.video.taobao.com/1.mp4', coverUrl: "
                   u"'https://img.alicdn.com/cover.jpg'};</script>",
         u"", u""},
        {gallery, u"", u""},
    };
    // Video and cover are checked together, so a cover left behind by a refused video fails the
    // case.
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.page));
        const ItemPage page = ReadItemPage(c.page, u"https");
        EXPECT_EQ(Utf16ToUtf8(page.video), Utf16ToUtf8(c.video));
        EXPECT_EQ(Utf16ToUtf8(page.videoCover), Utf16ToUtf8(c.cover));
        EXPECT_EQ(page.videoSeconds, 0) << "Taobao's data gives no length";
    }
}

// AliExpress's pages of 2025 hand their data to window._d_c_.DCData; this one names its gallery
// only, so its title and id come from its head.
TEST(ShopPages, AliExpressPageOf2025GivesItsGallery) {
    // The head names the item through og:url, and the data holds two lists of the same pictures.
    // The small ones of summImagePathList must not add entries.
    const std::u16string page =
        u"<html><head><title>Phone case|Cases|  - AliExpress 44</title>"
        u"<meta property=\"og:url\" content=\"https://www.aliexpress.com/item/1005001234567890.html\">"
        u"</head><body><script>window._d_c_ = window._d_c_ || {};\nwindow._d_c_.DCData = "
        u"{\"imagePathList\":[\"https://ae01.alicdn.com/kf/S1.jpg_960x960q75.jpg_.avif\","
        u"\"https://ae-pic-a1.aliexpress-media.com/kf/S2.png_640x640.png\",\"//ae01.alicdn.com/kf/S3.jpg\"],"
        u"\"summImagePathList\":[\"https://ae01.alicdn.com/kf/S1.jpg_50x50.jpg\"]};</script></body></html>";
    // Read without an address, so og:url has to supply both the shop and the id.
    const ItemPage item = ReadItemPage(page, u"https");
    EXPECT_EQ(ShopOf(item), "aliexpress");
    // The first address carries two endings, _960x960q75.jpg and _.avif, and both have to go. The
    // third has no scheme and receives https.
    EXPECT_EQ(item.gallery, (Addresses{u"https://ae01.alicdn.com/kf/S1.jpg",
                                       u"https://ae-pic-a1.aliexpress-media.com/kf/S2.png",
                                       u"https://ae01.alicdn.com/kf/S3.jpg"}));
    EXPECT_EQ(Utf16ToUtf8(item.item), "1005001234567890");
    // The tail with the shop's name and number goes first, then the category between the bars,
    // which leaves the name alone.
    EXPECT_EQ(Utf16ToUtf8(item.title), "Phone case");
    // Data that names neither options nor a description gives empty results, not a failure.
    EXPECT_TRUE(item.options.empty());
    EXPECT_TRUE(item.descriptionAddress.empty());
}

// The category is the last part between two bars in front of the shop's name. In the second case
// Cat goes, while the bar inside A | B belongs to the name and stays. A title without the shop's
// tail is left as it is, and a title that is nothing but the tail is kept whole.
TEST(ShopPages, AliExpressTitleWithoutTheShopAndTheCategory) {
    ExpectEachGives(
        {
            {u"NAME|Category|   - AliExpress", u"NAME"},
            {u"A | B|Cat| - AliExpress 1", u"A | B"},
            {u"NAME - AliExpress", u"NAME"},
            {u"מקורי|טלפונים ניידים| - AliExpress", u"מקורי"},
            {u"Just a name", u"Just a name"},
            {u" - AliExpress", u" - AliExpress"},
        },
        WithoutAliExpressTail);
}

// The shop by the page's address, else its canonical link, else og:url, else its own data; picture
// hosts alone name no shop.
TEST(ShopPages, TheShopIsKnownFromThePageNeverFromItsPictureHosts) {
    // A gallery whose script alone would make the page Taobao's. Put beside another shop's address
    // or link, it shows which of the two sources wins.
    const std::u16string taobaoGallery =
        u"<script>var g_config = {auctionImages: [\"//img.alicdn.com/main.jpg\"]};</script>";
    // The cases go down the order of sources: the address beats the canonical link, and both links
    // beat the scripts. Among the scripts TShop.Setup beats g_config, since the mall's case holds
    // both and still gives tmall. The last two hosts show that a shop's domain must match by whole
    // labels at the end of the host: nottaobao.com merely ends in the same letters, and
    // aliexpress.example.com has the name in the wrong place.
    const struct {
        const char* name;
        std::u16string page;
        std::u16string address;
        const char* shop;
    } cases[] = {
        {"the address", taobaoGallery, u"https://detail.tmall.hk/hk/item.htm?id=1", "tmall"},
        {"the canonical link, over the page's own scripts",
         u"<link rel=\"canonical\" href=\"https://detail.tmall.com/item.htm?id=1\">" + taobaoGallery, u"",
         "tmall"},
        {"og:url, over the page's own scripts",
         u"<meta property=\"og:url\" content=\"https://detail.tmall.com/item.htm?id=1\">" + taobaoGallery,
         u"", "tmall"},
        {"the address, over the canonical link",
         u"<link rel=\"canonical\" href=\"https://detail.tmall.com/item.htm?id=1\">" + taobaoGallery,
         u"https://item.taobao.com/item.htm?id=1", "taobao"},
        {"og:url, protocol-relative",
         u"<meta property=\"og:url\" content=\"//he.aliexpress.com/item/1.html\"><script>window.runParams = "
         u"{data: {\"imagePathList\": [\"https://ae01.alicdn.com/kf/a.jpg\"]}};</script>",
         u"", "aliexpress"},
        {"aliexpress.ru", u"", u"https://aliexpress.ru/item/1.html", "aliexpress"},
        {"the mall's script", u"<script>TShop.Setup({})</script>" + taobaoGallery, u"", "tmall"},
        {"the shop's script", taobaoGallery, u"", "taobao"},
        {"1688 pictures on another shop's page",
         u"<link rel=\"canonical\" href=\"https://shop.example/p/1.html\"><img "
         u"src=\"https://cbu01.alicdn.com/img/ibank/a.jpg\">",
         u"", ""},
        {"a host that only looks like a shop's", u"", u"https://nottaobao.com/item.htm?id=1", ""},
        {"aliexpress as a host's first label", u"", u"https://aliexpress.example.com/item/1.html", ""},
    };
    // Cases with an empty address stand for a page whose address is not known, which is what lets
    // the links and scripts decide.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty shop name is an expected result here and not a failure to read the page.
        EXPECT_EQ(ShopOf(ReadItemPage(c.page, u"https", c.address)), c.shop);
    }
}

// A page that holds an item is an item page whatever sign-in parts it holds too; without an item
// the same parts make it the sign-in page, for each shop.
TEST(ShopPages, SignInPartsMakeASignInPageOnlyWithoutAnItem) {
    // One part of each kind: a frame with the slider check, a sign-in form with a password field,
    // and the element that holds the check.
    const std::u16string signIn[] = {
        u"<iframe src=\"https://detail.1688.com/_____tmd_____/punish?x5secdata=1\"></iframe>",
        u"<form action=\"https://passport.alibaba.com/newlogin/login.do\"><input type=\"password\"></form>",
        u"<div id=\"nocaptcha\"></div>",
    };
    // The first member is both the trace and the shop name expected. Each item is the least data
    // that gives its shop a gallery.
    const std::pair<const char*, std::u16string> items[] = {
        {"1688",
         u"<script>window.context = (function(b,d){return d})(window.contextPath,"
         u"{\"offerImgList\":[\"https://cbu01.alicdn.com/a.jpg\"]});</script>"},
        {"aliexpress",
         u"<script>window.runParams = {data: {\"imagePathList\": [\"https://ae01.alicdn.com/a.jpg\"]}};"
         u"</script>"},
        {"taobao", u"<script>var g_config = {auctionImages: [\"//img.alicdn.com/main.jpg\"]};</script>"},
    };
    // Three parts with three items make nine pages that must count as item pages; each part is
    // then read twice more without an item.
    for (const std::u16string& part : signIn) {
        SCOPED_TRACE(Utf16ToUtf8(part));
        for (const auto& [shop, item] : items) {
            SCOPED_TRACE(shop);
            // The sign-in part stands in front of the item, so a reader that decided at the first
            // marker would get these pages wrong. No address is passed, so the shop has to come
            // from the item's data.
            const ItemPage page = ReadItemPage(u"<body>" + part + item, u"https");
            EXPECT_EQ(ShopOf(page), shop);
            // The gallery is what marks the page as an item page, so it is checked before the
            // answer that depends on it.
            EXPECT_FALSE(page.gallery.empty());
            EXPECT_FALSE(page.signInPage);
        }
        // Without item data nothing on the page names the shop reliably, so the address is passed
        // to have the page read by that shop's rules.
        EXPECT_TRUE(
            ReadItemPage(u"<body>" + part, u"https", u"https://detail.1688.com/offer/1.html").signInPage);
        EXPECT_TRUE(
            ReadItemPage(u"<body>" + part, u"https", u"https://www.aliexpress.com/item/1.html").signInPage);
    }
}

// A size is a pair of numbers around an x that follows a dot or an underscore at the end of the
// file name. It is removed and the picture's own ending stays: O1_!!2-0-cib.220x220.jpg becomes
// O1_!!2-0-cib.jpg. A query behind the name is kept.
TEST(ShopPages, OfferPicturesAtFullSize) {
    // The kept addresses each miss one condition. In a1x2 no separator stands before the numbers,
    // in a.x2 no number stands before the x, 220x220.jpg is the whole file name, and img.220x220
    // is a folder and not the file.
    ExpectEachGives(
        {
            {u"https://cbu01.alicdn.com/img/ibank/O1_!!2-0-cib.jpg_b.jpg",
             u"https://cbu01.alicdn.com/img/ibank/O1_!!2-0-cib.jpg"},
            {u"https://cbu01.alicdn.com/img/ibank/O1_!!2-0-cib.jpg_.webp",
             u"https://cbu01.alicdn.com/img/ibank/O1_!!2-0-cib.jpg"},
            {u"https://cbu01.alicdn.com/img/ibank/O1_!!2-0-cib.jpg_220x220.jpg",
             u"https://cbu01.alicdn.com/img/ibank/O1_!!2-0-cib.jpg"},
            {u"https://cbu01.alicdn.com/img/ibank/O1_!!2-0-cib.220x220.jpg",
             u"https://cbu01.alicdn.com/img/ibank/O1_!!2-0-cib.jpg"},
            {u"https://cbu01.alicdn.com/img/ibank/O1_!!2-0-cib_310x310.jpg?x=1",
             u"https://cbu01.alicdn.com/img/ibank/O1_!!2-0-cib.jpg?x=1"},
            // Not a size: kept.
            {u"https://cbu01.alicdn.com/img/ibank/a1x2.jpg", u"https://cbu01.alicdn.com/img/ibank/a1x2.jpg"},
            {u"https://cbu01.alicdn.com/img/ibank/a.x2.jpg", u"https://cbu01.alicdn.com/img/ibank/a.x2.jpg"},
            {u"https://cbu01.alicdn.com/img/220x220.jpg", u"https://cbu01.alicdn.com/img/220x220.jpg"},
            {u"https://cbu01.alicdn.com/img.220x220/a", u"https://cbu01.alicdn.com/img.220x220/a"},
        },
        FullSizeOfferPicture);
}

// The id is accepted when the last part of the path is digits followed by .html; a query or
// fragment behind it is ignored, and so is a missing scheme. A letter before the digits or no
// digits at all gives an empty id, so that a wrong number is never passed on.
TEST(ShopPages, ItemIdOfAnItemPath) {
    ExpectEachGives(
        {
            {u"https://detail.1688.com/offer/965495834905.html?spm=a", u"965495834905"},
            {u"//he.aliexpress.com/item/32993251330.html#x", u"32993251330"},
            {u"https://www.aliexpress.com/item/Phone/32993251330.htm", u""},
            {u"https://www.aliexpress.com/item/x32993251330.html", u""},
            {u"https://www.aliexpress.com/item/.html", u""},
        },
        ItemIdOfItemPath);
}

// The result is the position just behind the closing bracket, and npos when there is none. In the
// first case the literal's last brace is at index 25, so the end is 26 and the tail is left out.
TEST(ScriptJson, TheLiteralsExtentPassesOverStringsAndComments) {
    // The first case has a bracket inside each of the three kinds of quotes, one of them behind an
    // escaped quote that must not end the string. The list of 200 nested brackets is closed
    // correctly and is still refused, because the nesting has a limit.
    const struct {
        const char* name;
        std::u16string text;
        std::size_t end;
    } cases[] = {
        {"brackets in strings", u"{\"a\":\"}]\",'b':'\\'}',c:`}`} tail", 26},
        {"comments", u"{a: 1 // }\n, b: /* } */ 2} tail", 26},
        {"nested", u"[{}, [()], {\"x\": [1]}]", 22},
        {"not closed", u"{\"a\": {\"b\": 1}", std::u16string::npos},
        {"a string not closed", u"{\"a\": \"}", std::u16string::npos},
        {"too deep", std::u16string(200, u'[') + std::u16string(200, u']'), std::u16string::npos},
        {"no literal", u"x", std::u16string::npos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reading starts at index 0, so the literal has to begin with the first character; the
        // text x begins with no bracket and gives npos.
        EXPECT_EQ(ScriptValueEnd(c.text, 0), c.end);
    }
}

// A script's literal that is not JSON as a whole (a bare value) still gives the JSON members it
// holds, each under its key; bare keys and numbers as keys are read as JSON's.
TEST(ScriptJson, MembersOfALiteralThatIsNoJson) {
    // The bare word in h makes the literal unreadable as a whole, so its members are read one by
    // one and h is dropped.
    const std::u16string text =
        u"{ data: {\"a\": [1, 2]}, 'b': {\"c\": \"d\"}, e: {1: 0.5, \"f\": {\"g\": true}}, h: [x] }";
    // ScriptValueEnd has to come first, since ReadScriptJson is told where the literal ends. The
    // two are used as a pair in this way.
    const std::vector<ScriptJson> found = ReadScriptJson(text, 0, ScriptValueEnd(text, 0));
    std::vector<std::string> dumped;
    for (const ScriptJson& json : found)
        dumped.push_back(json.dump());
    // Three members give three separate objects, each wrapped under its own key. The number used
    // as a key becomes the string 1, and the bare and single-quoted keys come out in double
    // quotes.
    EXPECT_EQ(dumped, (std::vector<std::string>{R"({"data":{"a":[1,2]}})", R"({"b":{"c":"d"}})",
                                                R"({"e":{"1":0.5,"f":{"g":true}}})"}));
    // The search goes through the found objects in turn and into their members, since c stands
    // inside b of the second one.
    EXPECT_EQ(Utf16ToUtf8(FirstNamedText(found, "c")), "d");
}

// Of the data only the values under the keys asked for are kept, with what leads to them.
TEST(ScriptJson, KeepsOnlyTheValuesAskedFor) {
    // The key subject appears twice, at the top and deeper down, and both have to be kept. The
    // members d, e, h and n are not asked for.
    const std::u16string text =
        u"{a: {b: [{c: 1, d: 'x'}, {e: 2}], f: {subject: {g: [1, 'two']}}, h: []}, subject: 'top', 'n': 5}";
    const std::string_view keys[] = {"subject", "c"};
    // The keys are a fourth argument; without it, as in the test above, everything readable is
    // kept.
    const std::vector<ScriptJson> found = ReadScriptJson(text, 0, ScriptValueEnd(text, 0), keys);
    // Must end the test on failure, because the next line reads the first element. There is one
    // object here, since this literal can be read as a whole.
    ASSERT_EQ(found.size(), 1u);
    // The value under an asked key is kept entire, so g stays inside subject although it was not
    // asked for. In b the object with e alone disappears without leaving an empty element, and the
    // empty list h goes too.
    EXPECT_EQ(found[0].dump(), R"({"a":{"b":[{"c":1}],"f":{"subject":{"g":[1,"two"]}}},"subject":"top"})");
}

// Gives a view of the text's own bytes without copying them, so the text has to outlive the span.
// The callers pass strings held in the case tables, which live until the test ends.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The answer arrives as bytes, and the shop decides which forms are accepted: 1688 may send a
// script or HTML, while AliExpress sends HTML. The first table gives the HTML expected, the second
// the message of each refusal.
TEST(ShopDescriptionAnswer, OfferScriptOrHtmlAndAliExpressHtml) {
    // The same address goes with every case, also those of the other shops, so the differences
    // between the results come from the answer and the shop argument.
    const std::u16string offer = u"https://itemcdn.tmall.com/1688offer/icoss1";
    const struct {
        const char* name;
        std::string answer;
        Shop shop;
        std::u16string html;
    } cases[] = {
        {"1688's script string, with escapes",
         "var offer_details={\"content\":\"<p>\\u7ea2 <img "
         "src=\\\"https:\\/\\/cbu01.alicdn.com\\/d1.jpg\\\"><\\/p>\"};\n",
         Shop::Alibaba1688, u"<p>红 <img src=\"https://cbu01.alicdn.com/d1.jpg\"></p>"},
        {"1688's plain HTML", "\xEF\xBB\xBF\r\n<div>红色</div>", Shop::Alibaba1688,
         u"\uFEFF\r\n<div>红色</div>"},
        {"1688's HTML in GBK", "<div>\xBA\xEC\xC9\xAB</div>", Shop::Alibaba1688, u"<div>红色</div>"},
        {"AliExpress's HTML", "<html><body><img src=\"//ae01.alicdn.com/kf/a.jpg\"></body></html>",
         Shop::AliExpress, u"<html><body><img src=\"//ae01.alicdn.com/kf/a.jpg\"></body></html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16ToUtf8(ReadShopDescriptionAnswer(Bytes(c.answer), offer, c.shop)),
                  Utf16ToUtf8(c.html));
    }

    // An answer of white space alone counts as empty. Messages about unexpected text quote it, so
    // the refusal shows what arrived. In the case with more behind the script, the semicolon after
    // the object is allowed and the quote begins with the text that follows. An empty content
    // string is not what is refused there.
    const struct {
        const char* name;
        std::string answer;
        Shop shop;
        std::string message;
    } failures[] = {
        {"empty", " \n", Shop::AliExpress, "the answer is empty"},
        {"neither", "{\"error\":1}", Shop::AliExpress,
         "the answer is not the description's page (it starts with “{\"error\":1}”)"},
        {"1688's script without content", "var offer_details={\"x\":1};", Shop::Alibaba1688,
         "the description's object holds no content string"},
        {"1688's script not closed", "var offer_details={\"content\":\"<p>", Shop::Alibaba1688,
         "the description's object is not closed"},
        {"1688's script and more", "var offer_details={\"content\":\"\"}; alert(1)", Shop::Alibaba1688,
         "the answer goes on after the description's object (with “alert(1)”)"},
        {"AliExpress's answer as Taobao's script", "var desc='<p>';", Shop::AliExpress,
         "the answer is not the description's page (it starts with “var desc='<p>';”)"},
        {"Taobao's answer as HTML", "<p>", Shop::Taobao,
         "the answer is not a description script (it starts with “<p>”)"},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        // The call has to throw, so its result is not used. If it returns, ADD_FAILURE records
        // that; without this line an accepted answer would pass unnoticed.
        try {
            ReadShopDescriptionAnswer(Bytes(c.answer), offer, c.shop);
            ADD_FAILURE() << "no failure";
        } catch (const Error& error) {
            // The whole message is compared, so a change in its wording has to be made here as
            // well.
            EXPECT_EQ(Utf16ToUtf8(error.Message()), c.message);
        }
    }
}

}  // namespace
}  // namespace fotomanta
