// The whole item on hand-made pages, one rule at a time: the option lists, the description held in
// the page, its address, the item's id and title, and the sign-in page.
#include "extract/ItemPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Utf.h"
#include "extract/PageTitle.h"
#include "support/Fixture.h"
#include "support/ItemOptionLines.h"

namespace fotomanta {
namespace {

using Addresses = std::vector<std::u16string>;
using test::Lines;
using test::OptionCase;

// A gallery for the page, so that the page counts as an item page.
const std::u16string kGallery =
    u"<script>var g_config = {auctionImages: [\"//img.example/main.jpg\"]};</script>";

// One shop option: the picture on the link, the name in its span.
std::u16string ShopOption(std::u16string_view value, std::u16string_view picture, std::u16string_view name) {
    // All three arguments go into the markup unescaped, so a case can pass tags, character
    // references or a script address and have them arrive as a page would hold them. The text in
    // the i element stands after the link and outside the span. No expected name contains it, so a
    // reader that took the text of the whole li would fail these cases.
    return u"<li data-value=\"" + std::u16string(value) +
           u"\"><a href=\"javascript:;\" style=\"background:url(" + std::u16string(picture) +
           u") center no-repeat;\"><span>" + std::u16string(name) + u"</span></a><i>已选中</i></li>";
}

// The group name is written twice, as the text of the dt and as data-property, both without
// escaping, so a case with white space or a reference in the group puts it in both places. The
// class attributes carry several names with doubled and trailing spaces, which the class test has
// to split correctly. The items are placed as given, so a case can join options with hand-written
// li elements.
std::u16string ShopList(std::u16string_view group, std::u16string_view items) {
    return u"<dl class=\"J_Prop tb-prop tb-clear  J_Prop_Color \"><dt class=\"tb-property-type\">" +
           std::u16string(group) + u"</dt><dd><ul data-property=\"" + std::u16string(group) +
           u"\" class=\"J_TSaleProp tb-img\">" + std::u16string(items) + u"</ul></dd></dl>";
}

TEST(ItemOptions, FromTheOptionListsByGroupAndName) {
    // The name cases fix the order of the steps. Tags go first and references are decoded
    // afterwards, so an escaped less-than sign ends up as text in the name and is not taken for a
    // tag. White space is then folded and trimmed, and a trailing no-break space goes with it. An
    // option with an empty span or no span keeps its entry with an empty name, since the picture
    // is what makes it an option.
    const OptionCase cases[] = {
        {"the shop's list: sizes reduced, protocol-relative made https",
         ShopList(u"颜色分类",
                  ShopOption(u"1627207:28326", u"//img.example/red.jpg_30x30.jpg", u"红色") +
                      ShopOption(u"1627207:28324", u"//img.example/yellow.jpg_30x30.jpg", u"黄色")),
         {{u"颜色分类", u"红色", u"https://img.example/red.jpg"},
          {u"颜色分类", u"黄色", u"https://img.example/yellow.jpg"}}},
        {"the mall's list: the picture on the li itself, in quotes, background-image",
         u"<dl class=\"tb-prop tm-sale-prop tm-clear tm-img-prop \"><dt "
         u"class=\"tb-metatit\">机身颜色</dt><dd><ul>"
         u"<li data-value=\"1:1\" style=\"background-image: URL( "
         u"'https://img.example/black.png_40x40q90.jpg' )\">"
         u"<a href=\"#\"><span>黑色</span></a></li>"
         u"<li data-value=\"1:2\"><a href=\"#\" style=\"color:red; background : #fff "
         u"url(&quot;//img.example/white.png&quot;)"
         u" no-repeat\"><span>白色</span></a></li></ul></dd></dl>",
         {{u"机身颜色", u"黑色", u"https://img.example/black.png"},
          {u"机身颜色", u"白色", u"https://img.example/white.png"}}},
        {"the mall's list known by tm-sale-prop alone",
         u"<dl class=\"tm-sale-prop tm-clear\"><dt class=\"tb-metatit\">尺码</dt><dd><ul>"
         u"<li data-value=\"2:1\"><a "
         u"style=\"background:url(//img.example/s.jpg_30x30.jpg)\"><span>S</span></a>"
         u"</li></ul></dd></dl>",
         {{u"尺码", u"S", u"https://img.example/s.jpg"}}},
        {"only options with a picture, only li[data-value]",
         ShopList(u"套餐", u"<li data-value=\"1:1\"><a href=\"#\"><span>官方标配</span></a></li>") +
             ShopList(u"颜色",
                      u"<li><a style=\"background:url(//img.example/stray.jpg)\"><span>x</span></a></li>" +
                          ShopOption(u"1:2", u"//img.example/red.jpg", u"红色") +
                          ShopOption(u"1:3", u"javascript:void(0)", u"坏")),
         {{u"颜色", u"红色", u"https://img.example/red.jpg"}}},
        {"names: references decoded, white space folded, empty or missing",
         ShopList(u" 颜色&amp;分类 ",
                  ShopOption(u"1:1", u"//img.example/1.jpg", u"\n  &#x7EA2;&#33394; &lt;大&gt;\t号 ") +
                      ShopOption(u"1:2", u"//img.example/2.jpg", u"") +
                      u"<li data-value=\"1:3\"><a style=\"background:url(//img.example/3.jpg)\"></a></li>" +
                      ShopOption(u"1:4", u"//img.example/4.jpg", u"<b>粗</b>体&nbsp;")),
         {{u"颜色&分类", u"红色 <大> 号", u"https://img.example/1.jpg"},
          {u"颜色&分类", u"", u"https://img.example/2.jpg"},
          {u"颜色&分类", u"", u"https://img.example/3.jpg"},
          {u"颜色&分类", u"粗体", u"https://img.example/4.jpg"}}},
        {"two lists, each its own group; a picture once, none from the gallery",
         ShopList(u"颜色", ShopOption(u"1:1", u"//img.example/red.jpg", u"红色") +
                               ShopOption(u"1:2", u"//img.example/main.jpg_30x30.jpg", u"主图")) +
             ShopList(u"款式", ShopOption(u"2:1", u"//img.example/red.jpg_40x40q90.jpg", u"又红") +
                                   ShopOption(u"2:2", u"//img.example/long.jpg", u"长款")),
         {{u"颜色", u"红色", u"https://img.example/red.jpg"},
          {u"款式", u"长款", u"https://img.example/long.jpg"}}},
        {"a list in a script or a comment is none",
         u"<script>document.write('" +
             ShopList(u"颜色", ShopOption(u"1:1", u"//img.example/s.jpg", u"脚本")) + u"');</script><!--" +
             ShopList(u"颜色", ShopOption(u"1:1", u"//img.example/c.jpg", u"注释")) + u"-->",
         {}},
        {"class names are whole: tb-property is no option list",
         u"<dl class=\"tb-property\"><dt>颜色</dt><dd>" +
             ShopOption(u"1:1", u"//img.example/red.jpg", u"红色") + u"</dd></dl>",
         {}},
        {"unclosed markup: a new li ends the last, the end of the page ends the list",
         u"<dl class=\"tb-prop\"><dt>颜色<dd><ul><li data-value=\"1:1\" "
         u"style=\"background:url(//img.example/1.jpg)\">"
         u"<span>一<li data-value=\"1:2\" style=\"background:url(//img.example/2.jpg)\"><span>二</span>",
         {{u"颜色", u"一", u"https://img.example/1.jpg"}, {u"颜色", u"二", u"https://img.example/2.jpg"}}},
        {"a nested span is part of the name",
         ShopList(u"颜色", ShopOption(u"1:1", u"//img.example/1.jpg", u"<span>深</span>蓝")),
         {{u"颜色", u"深蓝", u"https://img.example/1.jpg"}}},
    };
    // The loop goes on after a failed case, because EXPECT_EQ does not end the test; the trace
    // names the case in the message.
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ItemPage page = ReadItemPage(kGallery + c.page, u"https");
        EXPECT_EQ(Lines(page.options), Lines(c.options));
    }
}

// Without any option list the pictures come from the propertyPics object of the page's script, and
// group and name stay empty because the object holds only value ids. The entry named default is
// the item's own picture and gives no option.
TEST(ItemOptions, ScriptOptionsWithoutListsAreNumberedInTheScriptsOrder) {
    // The keys stand in the order 1:2, default, 1:1, so a reader that sorted them would put red
    // before blue and fail. The order written in the script has to survive.
    const std::u16string script =
        u"<script>TShop.Setup({\"propertyPics\":{\";1:2;\":[\"//img.example/blue.jpg\"],"
        u"\"default\":[\"//img.example/main.jpg\"],\";1:1;\":[\"//img.example/red.jpg\"]}});</script>";
    // Blue comes first because its key is written first, although 1:1 would sort before 1:2.
    EXPECT_EQ(
        Lines(ReadItemPage(script, u"https").options),
        Lines({{u"", u"", u"https://img.example/blue.jpg"}, {u"", u"", u"https://img.example/red.jpg"}}));
    // Lists with pictures win over the script.
    const std::u16string listed =
        script + ShopList(u"颜色", ShopOption(u"1:1", u"//img.example/red.jpg", u"红色"));
    // Blue, which the script alone names, is missing from the expected result. The lists therefore
    // replace the script's options; the two sources are not merged.
    EXPECT_EQ(Lines(ReadItemPage(listed, u"https").options),
              Lines({{u"颜色", u"红色", u"https://img.example/red.jpg"}}));
}

// One page and the description pictures it should give. These pages are read as they stand,
// without kGallery in front, so the description has to be found whether or not the page has a
// gallery.
struct DescriptionCase {
    const char* name;
    std::u16string page;
    // The addresses at full size and in page order; empty where the page has no description
    // region.
    Addresses pictures;
};

// A picture counts when it stands inside one of the known regions, and the region ends with its
// own closing tag. The cases place pictures before, after and beside the regions to show both
// borders, and the one with the unclosed div shows that a region left open runs to the end of the
// page.
TEST(ItemDescription, PicturesHeldInThePage) {
    // In the first case 2.jpg_400x400.jpg is reduced to 2.jpg, and 1.jpg_.webp is reduced to
    // 1.jpg, which the lazy-load attribute gave already, so three addresses remain. In the second
    // case a lazy-load attribute holding a data: address drops the image altogether: its src is a
    // placeholder and must not step in. An empty src, by contrast, does not stop data-src from
    // being used. An a element without href counts as a link too, and it covers the images up to
    // its closing tag, so last.jpg is kept.
    const DescriptionCase cases[] = {
        {"the shop's #J_DivItemDesc: lazy-load before src, sizes reduced, each once, in order",
         u"<img src=\"//img.example/outside.jpg\"><div id=\"J_DivItemDesc\" class=\"content\">"
         u"<p><img src=\"//img.example/s.gif\" data-ks-lazyload=\"https://img.example/1.jpg\"></p>"
         u"<img data-src=\"//img.example/2.jpg_400x400.jpg\" src=\"//img.example/s.gif\">"
         u"<div><img src=\"//img.example/3.png\"></div><img src=\"//img.example/1.jpg_.webp\"></div>"
         u"<img src=\"//img.example/after.jpg\">",
         {u"https://img.example/1.jpg", u"https://img.example/2.jpg", u"https://img.example/3.png"}},
        {"left out: inside a link, with a query, data:, no address",
         u"<div id=\"J_DivItemDesc\"><a href=\"//item.example/?id=2\"><img "
         u"src=\"//img.example/other.jpg\"></a>"
         u"<img src=\"//img.example/pixel.png?p=superboss_start\"><img src=\"data:image/gif;base64,R0lGOD\">"
         u"<img data-ks-lazyload=\"data:image/png;base64,AA\" src=\"//img.example/placeholder.gif\">"
         u"<img alt=\"none\"><img src=\"\" data-src=\"//img.example/kept.jpg\"><a><img "
         u"src=\"//img.example/a.jpg\">"
         u"<img src=\"//img.example/still-in-link.jpg\"></a><img src=\"//img.example/last.jpg\"></div>",
         {u"https://img.example/kept.jpg", u"https://img.example/last.jpg"}},
        {"the mall's div.ke-post within #description, not elsewhere",
         u"<div class=\"ke-post\"><img src=\"//img.example/not.jpg\"></div>"
         u"<div id=\"description\" class=\"J_DetailSection\"><h4>商品详情</h4><div class=\"content ke-post\">"
         u"<img src=\"//img-tmdetail.example/T1BYd.png\" "
         u"data-ks-lazyload=\"https://img.example/m1.jpg\"></div>"
         u"<img src=\"//img.example/not-in-post.jpg\"></div>",
         {u"https://img.example/m1.jpg"}},
        {"today's .desc-root, and all the places in page order",
         u"<div class=\"desc-root x\"><img data-src=\"//img.example/t1.jpg\"></div>"
         u"<div id=\"J_DivItemDesc\"><img src=\"//img.example/t2.jpg\"></div>",
         {u"https://img.example/t1.jpg", u"https://img.example/t2.jpg"}},
        {"entities in the address, a region left open to the end",
         u"<div id=\"J_DivItemDesc\"><div><img src=\"https:&#x2F;&#x2F;img.example/e.jpg\"><div>"
         u"<img src=\"//img.example/open.jpg\">",
         {u"https://img.example/e.jpg", u"https://img.example/open.jpg"}},
        {"a region's name in text, in a script, in a comment or in another attribute is no region",
         u"<script>var s = '<div id=\"J_DivItemDesc\"><img src=\"//img.example/s.jpg\">';</script>"
         u"<!-- <div class=\"desc-root\"><img src=\"//img.example/c.jpg\"> --><p title=\"J_DivItemDesc\">"
         u"J_DivItemDesc desc-root</p><div id=\"J_DivItemDescX\" class=\"desc-rooted\">"
         u"<img src=\"//img.example/x.jpg\"></div>",
         {}},
    };
    // Every case is read with the same scheme, so the expected addresses differ through the markup
    // alone.
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole vectors are compared, so a picture too many, a repeated one or a changed order
        // fails as well as a missing one.
        EXPECT_EQ(ReadItemPage(c.page, u"https").description, c.pictures);
    }
}

// The address of a description that is not held in the page is read from the page's script text.
// The cases are bare script fragments without script tags around them, some of them cut off in the
// middle of an object, so the reading must not depend on a complete literal.
TEST(ItemDescription, AddressThePageNames) {
    // Both protocol choices have the https address behind the colon, once because the test asks
    // for http and once because it asks for anything but https. The percent escapes in the path
    // must come out untouched. For the case without an address, a reference to another variable,
    // an assignment and a javascript: value each have to be refused. In the last case the relative
    // path is passed over and the search goes on to the next descUrl.
    const struct {
        const char* name;
        std::u16string page;
        std::u16string address;
    } cases[] = {
        {"g_config: the https branch of the protocol choice, the path as written",
         u"var g_config = {descUrl          : location.protocol==='http:' ? "
         u"'//dsc.example/i2/1.desc%7Cvar%5Edesc%3Blang%5Egbk' : "
         u"'//desc.example/i2/1.desc%7Cvar%5Edesc%3Blang%5Egbk',",
         u"https://desc.example/i2/1.desc%7Cvar%5Edesc%3Blang%5Egbk"},
        {"the choice asked the other way",
         u"descUrl: location.protocol !== 'https:' ? \"//http.example/d\" : \"//https.example/d\"",
         u"https://https.example/d"},
        {"TShop.Setup: httpsDescUrl before descUrl",
         u"TShop.Setup({\"descUrl\":\"//dsc.example/d\",\"httpsDescUrl\":\"//desc.example/d%7Cx\"});",
         u"https://desc.example/d%7Cx"},
        {"descUrl alone, absolute", u"{\"descUrl\":\"https://desc.example/d\"}", u"https://desc.example/d"},
        {"no address: another value, none, an assignment",
         u"descUrl: g_config.descUrl; descUrl = location.protocol = 'http:'; \"descUrl\":\"javascript:;\"",
         u""},
        {"a value of no address gives way to the next", u"descUrl: '/relative', descUrl: '//desc.example/2'",
         u"https://desc.example/2"},
    };
    // The cases are unnamed types in a local table, so the loop variable has to be auto.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16ToUtf8(ReadItemPage(c.page, u"http").descriptionAddress), Utf16ToUtf8(c.address));
    }
}

// The id is the first itemId member whose value is a number, quoted or bare. Members with other
// values are passed over and do not end the search.
TEST(ItemFacts, ItemIdFromTheScripts) {
    // In the first case the reference g_config.itemId is skipped and the quoted number after it is
    // taken. In the second the earlier 543520169712 wins over the later 1. The fourth gives
    // nothing: itemIds is a different name, abc and the empty string are no numbers, and the last
    // value has 21 digits, which is too long for an id. An itemId in a link's query is no script
    // member.
    const struct {
        std::u16string page;
        std::u16string item;
    } cases[] = {
        {u"var g_config = { itemId: g_config.itemId, itemId           : '45383717461',", u"45383717461"},
        {u"TShop.Setup({\"itemDO\":{\"itemId\":\"543520169712\"}, \"itemId\":1});", u"543520169712"},
        {u"window.__INIT__ = {\"item\":{\"itemId\":605258110430}}", u"605258110430"},
        {u"itemIds: '1', itemId: 'abc', itemId: '', itemId: '123456789012345678901'", u""},
        {u"<a href=\"?itemId=12\">", u""},
    };
    // The page itself serves as the trace, as these cases have no names.
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.page));
        // Both sides are turned into UTF-8, so that a failure prints readable text instead of code
        // units.
        EXPECT_EQ(Utf16ToUtf8(ReadItemPage(c.page, u"https").item), Utf16ToUtf8(c.item));
    }
}

// The shop's name is cut off only as a tail behind a hyphen or an underscore, with or without
// spaces. The title's references are decoded and its outer white space is trimmed.
TEST(ItemFacts, TitleWithoutTheShopsName) {
    // Only the last tail goes: in 884445-500-tmall.com天猫 the hyphen inside the model number stays.
    // A title that merely ends in the shop's name without a separator is kept, and so is one that
    // consists of that name alone. A tail that is no known shop name, such as the search page's,
    // is kept too. The titles element must not be mistaken for title, and a title without a
    // closing tag is read to the end of the page.
    const struct {
        std::u16string page;
        std::u16string title;
    } cases[] = {
        {u"<title>AMZ小贝同款头盔镜片-淘宝网</title>", u"AMZ小贝同款头盔镜片"},
        {u"<title>Nike Kobe 884445-500-tmall.com天猫</title>", u"Nike Kobe 884445-500"},
        {u"<TITLE lang=zh>\n  键盘 &amp; 外壳 - 天猫Tmall.com \n</TITLE>", u"键盘 & 外壳"},
        {u"<title>奶粉_天猫国际</title>", u"奶粉"},
        {u"<title>奶粉-tmall.hk天猫国际</title>", u"奶粉"},
        {u"<title>淘宝网</title>", u"淘宝网"},
        // Only the shop's name behind its separator: an item without a title.
        {u"<title>-淘宝网</title>", u""},
        {u"<title> - 天猫Tmall.com </title>", u""},
        {u"<title>买淘宝网</title>", u"买淘宝网"},
        {u"<title>撞色连衣裙 冬_淘宝搜索</title>", u"撞色连衣裙 冬_淘宝搜索"},
        {u"<titles>x</titles><title>真-淘宝网", u"真"},
        {u"<p>no title</p>", u""},
    };
    // The title is read without a gallery on the page, so it does not depend on the page holding
    // an item.
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.page));
        EXPECT_EQ(Utf16ToUtf8(ReadItemPage(c.page, u"https").title), Utf16ToUtf8(c.title));
    }
}

// A page is called a sign-in page when it holds one of the markers and no item. The saved pages
// come first, then each marker by itself, then near misses.
TEST(ItemFacts, SignInAndSliderPagesAreNamedSo) {
    for (const char* file : {"sign-in/taobao-sign-in.html", "sign-in/taobao-slider-check.html"}) {
        SCOPED_TRACE(file);
        // The fixture arrives as bytes and is decoded as UTF-8 before it is read, because
        // ReadItemPage works on UTF-16 text.
        const ItemPage page = ReadItemPage(Utf8ToUtf16(test::ReadFixture(file)), u"https");
        EXPECT_TRUE(page.signInPage);
        // The empty gallery is a condition of the answer above: with a gallery the same page would
        // count as an item page.
        EXPECT_TRUE(page.gallery.empty());
    }
    // Each marker alone on a page without a gallery; none of them on an item page, which links to
    // the sign-in page and may hold a sign-in box of its own.
    const std::u16string markers[] = {
        u"<form action=\"https://login.taobao.com/member/login.jhtml?redirectURL=x\">",
        u"<form action=\"//login.tmall.com/\">",
        u"<input name=\"TPL_password\" type=\"PASSWORD\">",
        u"<div id=\"nocaptcha\"></div>",
        u"<span id=\"nc_1_n1z\"></span>",
        u"<div class=\"nc-container\"></div>",
        u"<script src=\"//g.alicdn.com/sd/punish/waf_ncpc.js\"></script>",
        u"<iframe src=\"https://item.example/_____tmd_____/punish?x5secdata=1\"></iframe>",
        u"<title>验证码拦截</title>",
    };
    // Each marker is read twice, once alone and once behind the gallery, so the gallery is the one
    // difference that turns the answer round.
    for (const std::u16string& marker : markers) {
        SCOPED_TRACE(Utf16ToUtf8(marker));
        // The marker ends the page with html, body and mostly its own element still open, so a
        // marker must count without its closing tags.
        EXPECT_TRUE(ReadItemPage(u"<html><body>" + marker, u"https").signInPage);
        EXPECT_FALSE(ReadItemPage(kGallery + marker, u"https").signInPage);
    }
    // Near misses, one per kind of marker: a link to the sign-in address instead of a form that
    // posts to it, a field named password whose type is text, and the marker words as plain text
    // or as part of a longer class name.
    const std::u16string notSignIn[] = {
        u"<a href=\"https://login.taobao.com/member/login.jhtml\">请登录</a>",
        u"<input type=\"text\" name=\"password\"><form action=\"/search\">",
        u"<p>nocaptcha punish _____tmd_____</p><div class=\"nc-containers\">",
    };
    // These pages have no gallery, so a false answer here comes from the markers themselves and
    // not from the rule that an item page is no sign-in page.
    for (const std::u16string& page : notSignIn) {
        SCOPED_TRACE(Utf16ToUtf8(page));
        EXPECT_FALSE(ReadItemPage(page, u"https").signInPage);
    }
}

}  // namespace
}  // namespace fotomanta
