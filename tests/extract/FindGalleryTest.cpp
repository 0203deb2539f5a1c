/*
 * Checks which addresses FindGallery returns as pictures and as options for small hand-made pages.
 * Lists in the page's scripts are the preferred source of pictures, and thumbnails in the markup
 * step in when no such list yields one. Most cases are table rows run through ExpectGalleries,
 * which compares both result lists in order. The remaining checks use very long input and call
 * FindGallery directly.
 */
#include "extract/FindGallery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Utf.h"

namespace fotomanta {
namespace {

using Addresses = std::vector<std::u16string>;

// The options default to an empty list, so a row that leaves them out still asserts that the page
// yields none.
struct PageCase {
    const char* name;
    std::u16string page;
    Addresses pictures;
    Addresses options = {};
};

void ExpectGalleries(std::initializer_list<PageCase> cases) {
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Gallery gallery = FindGallery(c.page, u"https");
        EXPECT_EQ(gallery.pictures, c.pictures);
        EXPECT_EQ(gallery.options, c.options);
    }
}

// A thumbnail list in the Taobao markup around the given items.
std::u16string ThumbList(std::u16string_view items) {
    // The items are inserted unchanged, so a row may pass broken or unusual markup. The id on the
    // ul is what marks the list, as rows with another id or element expect no pictures.
    return u"<ul id=\"J_UlThumb\" class=\"tb-thumb\">" + std::u16string(items) + u"</ul>";
}

// Covers well-formed lists under the keys auctionImages and propertyPics. The key must be the
// whole name, quoted or not: "myauctionImages" and "auctionImages2" are passed over. A list
// without a usable address does not end the search, so a later list under the same key can still
// supply the pictures.
TEST(FindGallery, ReadsThePagesOwnListsInTheirScripts) {
    ExpectGalleries({
        {"auctionImages in g_config",
         u"<script>var g_config = {\n  auctionImages    : "
         u"[\"//img.example/1.jpg\",\"//img.example/2.jpg\"],\n "
         u"x: 1};</script>",
         {u"https://img.example/1.jpg", u"https://img.example/2.jpg"}},
        {"quoted key, single quotes, spaces and a trailing comma",
         u"{'auctionImages' : [ 'https://img.example/1.jpg' ,\n 'http://img.example/2.jpg', ]}",
         {u"https://img.example/1.jpg", u"http://img.example/2.jpg"}},
        {"escapes that matter in addresses",
         u"auctionImages:[\"\\/\\/img.example\\/1.jpg\",\"\\u002F\\u002Fimg.example\\u002f2.jpg\","
         u"\"//img.example/3.jpg?a=1\\u0026b=2\",\"//img.example/\\x34.jpg\",\"//img.example/\\u{35}.jpg\","
         u"\"//img.example/\\u12g\\x6.jpg\"]",
         {u"https://img.example/1.jpg", u"https://img.example/2.jpg", u"https://img.example/3.jpg?a=1&b=2",
          u"https://img.example/4.jpg", u"https://img.example/5.jpg", u"https://img.example/u12gx6.jpg"}},
        {"entries made full size, each once",
         u"auctionImages: [\"//img.example/1.jpg_400x400.jpg\", \"//img.example/1.jpg\", "
         u"\"//img.example/2.jpg\","
         u" \"https://img.example/2.jpg\"]",
         {u"https://img.example/1.jpg", u"https://img.example/2.jpg"}},
        {"entries that are no addresses are skipped",
         u"auctionImages: [null, \"\", 12, \"data:image/png;base64,AAAA\", \"javascript:void(0)\", "
         u"\"file:///a.jpg\", \"a.jpg\", \"//img.example/1.jpg\", true, \"//img.example/a\\nb.jpg\"]",
         {u"https://img.example/1.jpg"}},
        {"propertyPics: default is the gallery, the other keys the options",
         u"TShop.Setup({\"propertyPics\":{\";1627207:1;\":[\"//img.example/red.jpg\"],"
         u"\"default\":[\"//img.example/1.jpg\",\"//img.example/2.jpg\"],"
         u"\";1627207:2;\":[\"//img.example/blue.jpg\"]},\"x\":1});",
         {u"https://img.example/1.jpg", u"https://img.example/2.jpg"},
         {u"https://img.example/red.jpg", u"https://img.example/blue.jpg"}},
        {"options each once and none of them a picture",
         u"\"propertyPics\":{\"a\":[\"//img.example/red.jpg\",\"//img.example/1.jpg\"],"
         u"\"b\":[\"//img.example/red.jpg_60x60q90.jpg\",\"//img.example/blue.jpg\"],"
         u"default:[\"//img.example/1.jpg\"], c: \"//img.example/green.jpg\", \"d\": []}",
         {u"https://img.example/1.jpg"},
         {u"https://img.example/red.jpg", u"https://img.example/blue.jpg", u"https://img.example/green.jpg"}},
        {"auctionImages before propertyPics",
         u"\"propertyPics\":{\"default\":[\"//img.example/p.jpg\"],\"a\":[\"//img.example/red.jpg\"]}"
         u"auctionImages:[\"//img.example/a.jpg\"]",
         {u"https://img.example/a.jpg"},
         {u"https://img.example/red.jpg"}},
        {"a list of no address gives way to the next",
         u"auctionImages: [\"data:,\"]; auctionImages: [\"//img.example/1.jpg\"]",
         {u"https://img.example/1.jpg"}},
        {"a longer name is another key",
         u"myauctionImages: [\"//img.example/x.jpg\"]; auctionImages2: [\"//img.example/y.jpg\"]; "
         u"auctionImages.length; auctionImages: [\"//img.example/1.jpg\"]",
         {u"https://img.example/1.jpg"}},
    });
}

// A list counts as a whole or not at all. The good first entry of an unterminated list is
// discarded with the rest, and a broken propertyPics object gives neither pictures nor options.
TEST(FindGallery, MalformedListsFallBackToTheThumbnails) {
    // The file name "t.jpg" appears in no script list below, so finding it in the result proves
    // that the thumbnails were used.
    const std::u16string thumbs = ThumbList(u"<li><img src=\"//img.example/t.jpg_50x50.jpg\"></li>");
    // The unterminated string does find a closing quote, the one in the id attribute of the
    // thumbnail list. The text behind it is neither a comma nor a bracket, and that makes the list
    // malformed. The last row has no thumbnails to fall back on and expects both results to be
    // empty.
    ExpectGalleries({
        {"unterminated list",
         u"auctionImages: [\"//img.example/1.jpg\", " + thumbs,
         {u"https://img.example/t.jpg"}},
        {"unterminated string",
         u"auctionImages: [\"//img.example/1.jpg" + thumbs,
         {u"https://img.example/t.jpg"}},
        {"string cut by a line end",
         u"auctionImages: [\"//img.example/1.jpg\n\"]" + thumbs,
         {u"https://img.example/t.jpg"}},
        {"no comma",
         u"auctionImages: [\"//img.example/1.jpg\" \"//img.example/2.jpg\"]" + thumbs,
         {u"https://img.example/t.jpg"}},
        {"nested list",
         u"auctionImages: [[\"//img.example/1.jpg\"]]" + thumbs,
         {u"https://img.example/t.jpg"}},
        {"not a list", u"auctionImages: \"//img.example/1.jpg\"" + thumbs, {u"https://img.example/t.jpg"}},
        {"empty list", u"auctionImages: []" + thumbs, {u"https://img.example/t.jpg"}},
        {"key without value", u"auctionImages" + thumbs, {u"https://img.example/t.jpg"}},
        {"unterminated object",
         u"\"propertyPics\":{\"default\":[\"//img.example/1.jpg\"],\"a\":[\"//img.example/red.jpg\"]" +
             thumbs,
         {u"https://img.example/t.jpg"}},
        {"object holding an object",
         u"\"propertyPics\":{\"default\":[\"//img.example/1.jpg\"],\"a\":{}}" + thumbs,
         {u"https://img.example/t.jpg"}},
        {"malformed without thumbnails: no gallery", u"auctionImages: [\"//img.example/1.jpg\",", {}},
    });
}

// The sources are not merged: once a script list gives pictures, the thumbnails add none, even
// when the list stands behind them in the page. If propertyPics has no "default", its other keys
// still give options beside the thumbnails, minus any address that is already a picture. Here
// "1.jpg" is dropped and "red.jpg" stays.
TEST(FindGallery, ThePagesListWinsOverItsThumbnails) {
    ExpectGalleries({
        {"list behind the thumbnails",
         ThumbList(u"<li><img src=\"//img.example/imgextra/1.jpg_60x60q90.jpg\"></li>") +
             u"<script>TShop.Setup({\"propertyPics\":{\"default\":[\"//img.example/bao/uploaded/1.jpg\"]}})</"
             u"script>",
         {u"https://img.example/bao/uploaded/1.jpg"}},
        {"propertyPics without default: thumbnails, and the options",
         ThumbList(u"<li><img src=\"//img.example/1.jpg_60x60q90.jpg\"></li>") +
             u"\"propertyPics\":{\"a\":[\"//img.example/red.jpg\", \"//img.example/1.jpg\"]}",
         {u"https://img.example/1.jpg"},
         {u"https://img.example/red.jpg"}},
    });
}

// Covers the markup side: which elements open a gallery, which attribute of an img is used and how
// its address is made full size. For "2.jpg_50x50.jpg_.webp" both the ".webp" ending and the size
// suffix have to go, which leaves "2.jpg".
TEST(FindGallery, MakesTheGalleryThumbnailsFullSize) {
    // An empty or unusable data-src gives way to src. The inner </ul> of a nested list must not
    // close the outer one, or "2.jpg" behind it would be lost. Class names count only if they
    // begin with the prefix in the same case, so "xPicGallery--root" and "picgallery--root" open
    // nothing. An img tag that the page end cuts off is dropped, although its address looks
    // complete.
    ExpectGalleries({
        {"J_UlThumb: data-src before src",
         ThumbList(u"<li><div class=\"tb-pic tb-s50\"><a href=\"#\"><img "
                   u"data-src=\"//img.example/1.jpg_50x50.jpg\" "
                   u"src=\"//img.example/other.jpg_50x50.jpg_.webp\"></a></div></li>"
                   u"<li><IMG SRC='//img.example/2.jpg_50x50.jpg_.webp'></li>"
                   u"<li><img data-src=\"\" src=//img.example/3.png_60x60q90.jpg></li>"
                   u"<li><img data-src=\"javascript:;\" src=\"//img.example/4.gif_400x400.jpg\"/></li>"
                   u"<li><img src=\"data:image/gif;base64,R0lGOD\"></li>"),
         {u"https://img.example/1.jpg", u"https://img.example/2.jpg", u"https://img.example/3.png",
          u"https://img.example/4.gif"}},
        {"only the img elements inside the list, nested lists included",
         u"<img src=\"//img.example/logo.jpg\"><ul id=\"J_UlThumb\"><li><ul><li><img "
         u"src=\"//img.example/1.jpg\">"
         u"</li></ul></li><li><img src=\"//img.example/2.jpg\"></li></ul><img src=\"//img.example/ad.jpg\">",
         {u"https://img.example/1.jpg", u"https://img.example/2.jpg"}},
        {"another element called J_UlThumb, or a ul of another id",
         u"<div id=\"J_UlThumb\"><img src=\"//img.example/1.jpg\"></div>"
         u"<ul id=\"J_UlThumbs\"><img src=\"//img.example/2.jpg\"></ul>",
         {}},
        {"character references in attributes",
         ThumbList(
             u"<img src=\"//img.example/1.jpg?a=1&amp;b=2\"><img src=\"&#47;&#x2F;img.example/2.jpg\">"),
         {u"https://img.example/1.jpg?a=1&b=2", u"https://img.example/2.jpg"}},
        {"PicGallery-- and thumbnailPic-- classes of a rendered page",
         u"<div class=\"PicGallery--root--3bCw\"><div class=\"x PicGallery--mainPic--1\"><img "
         u"src=\"//img.example/1.jpg_q50.jpg_.webp\"></div><ul><li><div><img "
         u"src=\"//img.example/1.jpg_110x10000Q75.jpg_.webp\"></div></li><li><div><img "
         u"src=\"//img.example/2.jpg_110x10000Q75.jpg_.webp\"></div></li></ul></div>"
         u"<img src=\"//img.example/ad.jpg\">"
         u"<span><img class=\"thumbnailPic--Qa1\" src=\"//img.example/3.jpg_60x60.jpg\"></span>"
         u"<div class=\"thumbnailPic--wrap\"><img src=\"//img.example/4.jpg\"></div>",
         {u"https://img.example/1.jpg", u"https://img.example/2.jpg", u"https://img.example/3.jpg",
          u"https://img.example/4.jpg"}},
        {"a class that only holds the prefix further in",
         u"<div class=\"xPicGallery--root\"><img src=\"//img.example/1.jpg\"></div>"
         u"<div class=\"picgallery--root\"><img src=\"//img.example/2.jpg\"></div>",
         {}},
        {"markup in comments, scripts and attribute values is no markup",
         u"<!-- <ul id=\"J_UlThumb\"><img src=\"//img.example/c.jpg\"></ul> -->"
         u"<script>document.write('<ul id=\"J_UlThumb\"><img src=\"//img.example/s.jpg\"></ul>')</script>"
         u"<a title='<ul id=\"J_UlThumb\">'><img src=\"//img.example/a.jpg\"></a>",
         {}},
        {"an unclosed list runs to the end of the page",
         u"<ul id=\"J_UlThumb\"><li><img src=\"//img.example/1.jpg\"><li><img src=\"//img.example/2.jpg\">",
         {u"https://img.example/1.jpg", u"https://img.example/2.jpg"}},
        {"a tag cut off by the end of the page",
         u"<ul id=\"J_UlThumb\"><img src=\"//img.example/1.jpg\"><img src=\"//img.example/2.jpg",
         {u"https://img.example/1.jpg"}},
    });
}

// Options alone make no gallery: the last row expects even the options to be empty, although
// propertyPics names "red.jpg". They are reported only beside at least one picture.
TEST(FindGallery, PagesWithoutAGallery) {
    ExpectGalleries({
        {"empty page", u"", {}},
        {"plain pictures elsewhere",
         u"<img src=\"//img.example/1.jpg\"><a href=\"//img.example/2.jpg\">",
         {}},
        {"only the options, which make no gallery",
         u"\"propertyPics\":{\"a\":[\"//img.example/red.jpg\"]}",
         {}},
    });
}

TEST(FindGallery, LongListsAndLongEntries) {
    std::u16string page = u"auctionImages: [";
    Addresses expected;
    // Every entry has a size suffix to remove and a distinct address to keep, so removing
    // duplicates has 10,000 different values to handle. Comparing each with all earlier ones would
    // take about 50 million comparisons.
    for (int i = 0; i < 10'000; ++i) {
        const std::u16string number = Utf8ToUtf16(std::to_string(i));
        page += u"\"//img.example/" + number + u".jpg_60x60q90.jpg\",";
        expected.push_back(u"https://img.example/" + number + u".jpg");
    }
    // The loop leaves a comma behind the last entry, which the list syntax has to accept.
    page += u"]";
    EXPECT_EQ(FindGallery(page, u"https").pictures, expected);

    const std::u16string longPath(100'000, u'a');
    const std::u16string longEntry = u"//img.example/" + longPath + u".jpg_50x50.jpg";
    // Double quotes are ordinary characters inside the single-quoted string they are placed in
    // below, so this is a valid entry of 100,000 units that is no address.
    const std::u16string notAnAddress(100'000, u'"');
    // The entries of quotes and of spaces are skipped without making the list malformed, so the
    // address behind them is still found. Passing "http" here shows that the scheme comes from the
    // argument and is not fixed to https.
    const Gallery gallery =
        FindGallery(u"auctionImages: [\"" + longEntry + u"\", '" + notAnAddress + u"', \"" +
                        std::u16string(100'000, u' ') + u"\", \"//img.example/2.jpg\"]",
                    u"http");
    EXPECT_EQ(gallery.pictures,
              (Addresses{u"http://img.example/" + longPath + u".jpg", u"http://img.example/2.jpg"}));
}

TEST(FindGallery, AnyCodeUnitInTheText) {
    const std::u16string lone{char16_t(0xD800)};
    ExpectGalleries({
        {"unpaired surrogates skip their entry",
         u"auctionImages: [\"//img.example/" + lone +
             u".jpg\", \"//img.example/\\uDC00.jpg\", "
             u"\"//img.example/\\uD834\\uDD1E.jpg\", \"//img.example/1.jpg\"]",
         {u"https://img.example/𝄞.jpg", u"https://img.example/1.jpg"}},
        {"NUL and surrogates around the list",
         std::u16string(u"\0\xDFFF", 2) + u"auctionImages: [\"//img.example/1.jpg\"]" + lone,
         {u"https://img.example/1.jpg"}},
    });
}

}  // namespace
}  // namespace fotomanta
