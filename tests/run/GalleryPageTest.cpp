// Where a gallery run's page comes from: PAGE as the user gives it, and the item's gallery loaded,
// fetched over the in-memory network or read from a file saved by a browser.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/Utf.h"
#include "run/GalleryRun.h"
#include "run/ItemRun.h"
#include "support/FakeNetwork.h"
#include "support/Outcome.h"
#include "support/RunSite.h"
#include "support/TempDir.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

// The failure of a page that lists no gallery.
constexpr const char* kNoGallery =
    "no item gallery found: Fotomanta reads item pages of Taobao, Tmall, 1688 and AliExpress";

// A Taobao item page whose inline script lists its gallery, protocol-relative, in `charset`.
std::string GalleryPageText(const std::string& metaCharset = "utf-8") {
    // The argument changes only the declared charset. The text itself is ASCII and is not
    // re-encoded.
    return "<html><head><meta charset=\"" + metaCharset +
           "\"><title>item</title></head><body>\n<script>\nvar g_config = {\n  idata: {\n    item: {\n"
           "      title: 'x',\n      auctionImages: "
           "[\"//img.alicdn.com/a/1.jpg\",\"//img.alicdn.com/a/2.jpg\"]\n"
           "    }\n  }\n};\n</script></body></html>\n";
}

// Gives each test its own folder for saved pages and an HttpClient whose connections come from the
// fake network, so a test can also prove that nothing was requested.
class GalleryPageTest : public ::testing::Test {
protected:
    // The stream is a temporary, so the file is flushed and closed at the end of that statement,
    // before a caller reads it. Writing the same name again replaces the earlier content.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = dir.Path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // Takes the whole way from PAGE to the loaded item, so a failure seen through it may come from
    // parsing the argument or from reading the page.
    ItemPage LoadSaved(const std::string& path) {
        return LoadItem(http, ParseGalleryPage(Utf8ToUtf16(path)), {}).page;
    }

    test::TempDir dir;
    test::FakeNetwork network;
    // Declared after `network`, because members are initialised in order and the connector is made
    // from it.
    HttpClient http{network.MakeConnector()};
};

TEST_F(GalleryPageTest, PageIsAnAddressOrASavedPage) {
    const std::string saved = Write("商品 item.html", GalleryPageText());
    // The same file name percent-encoded: the six bytes before %20 are the UTF-8 of the two
    // Chinese characters, and %20 is the space.
    const std::string encoded = "file://" + (dir.Path() / "%E5%95%86%E5%93%81%20item.html").string();
    struct Case {
        std::string page;
        GalleryPageSource::Kind kind;
        std::string expected;  // the address or the path
    };
    const Case cases[] = {
        {"http://shop.test/item.htm?id=1", GalleryPageSource::Kind::Address,
         "http://shop.test/item.htm?id=1"},
        {"HTTPS://shop.test/item.htm", GalleryPageSource::Kind::Address, "HTTPS://shop.test/item.htm"},
        {saved, GalleryPageSource::Kind::SavedPage, saved},
        {"file://" + saved, GalleryPageSource::Kind::SavedPage, saved},
        {"file://localhost" + saved + "#top", GalleryPageSource::Kind::SavedPage, saved},
        {encoded, GalleryPageSource::Kind::SavedPage, saved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const GalleryPageSource source = ParseGalleryPage(Utf8ToUtf16(c.page));
        EXPECT_EQ(source.kind, c.kind);
        // Only the field that belongs to the kind is compared, the address for one and the path
        // for the other.
        EXPECT_EQ(Utf16ToUtf8(c.kind == GalleryPageSource::Kind::Address ? source.address : source.path),
                  c.expected);
    }
}

TEST_F(GalleryPageTest, PageThatCannotBeReadIsRefusedWithItsReason) {
    const std::string folder = dir.Path().string();
    const std::string missing = (dir.Path() / "missing.html").string();
    const std::string file = Write("item.html", GalleryPageText());
    ::mkfifo((dir.Path() / "pipe").c_str(), 0600);
    struct Case {
        std::string page;
        std::string message;
    };
    // A path below a regular file fails in the system with "Not a directory", yet is reported as
    // not existing, like a missing file. The pipe has no writer, so an ordinary blocking open for
    // reading would hang the test instead of giving the message.
    const Case cases[] = {
        {"", "PAGE is empty"},
        {missing, "PAGE " + missing + " does not exist"},
        {file + "/inside", "PAGE " + file + "/inside does not exist"},
        {"file://" + missing, "PAGE " + missing + " does not exist"},
        {folder, "PAGE " + folder + " is a folder, not a file"},
        {(dir.Path() / "pipe").string(), "PAGE " + (dir.Path() / "pipe").string() + " is not a regular file"},
        {"ftp://shop.test/item.htm",
         "PAGE ftp://shop.test/item.htm has the scheme 'ftp': give an http:// or https:// address, or a page "
         "saved from the browser"},
        {"data:text/html,<p>",
         "PAGE data:text/html,<p> has the scheme 'data': give an http:// or https:// address, or a page "
         "saved "
         "from the browser"},
        {"file://other.host" + file,
         "PAGE file://other.host" + file + " names a file on another machine (other.host)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(test::FailureOf([&] { ParseGalleryPage(Utf8ToUtf16(c.page)); }), c.message);
    }
    // Root reads a file whatever its mode, so the refusal can be seen only as another user. It
    // comes last because it takes all permissions from the file that the cases above name.
    if (::geteuid() != 0) {
        std::filesystem::permissions(file, std::filesystem::perms::none);
        EXPECT_EQ(test::FailureOf([&] { ParseGalleryPage(Utf8ToUtf16(file)); }),
                  "PAGE " + file + " cannot be read: Permission denied");
    }
    EXPECT_TRUE(network.Requests().empty());
}

TEST_F(GalleryPageTest, SavedPageTakesHttpsForProtocolRelativeAddresses) {
    const ItemPage found = LoadSaved(Write("item.html", GalleryPageText()));
    EXPECT_EQ(found.gallery, (std::vector<std::u16string>{u"https://img.alicdn.com/a/1.jpg",
                                                          u"https://img.alicdn.com/a/2.jpg"}));
    EXPECT_TRUE(network.Requests().empty());
}

TEST_F(GalleryPageTest, FetchedPageTakesTheSchemeOfItsFinalAddress) {
    // The redirect leads to another host, so its answer and the page's are scripted on separate
    // connections. The page ends at an http address, and its pictures take http rather than the
    // https used for a saved page.
    network.AddConnection({{test::Redirect("http://item.shop.test/item.htm?id=2").bytes}});
    network.AddConnection({{test::Ok(GalleryPageText(), "text/html; charset=utf-8").bytes}});
    const ItemPage found = LoadItem(http, ParseGalleryPage(u"http://shop.test/item.htm?id=1"), {}).page;
    EXPECT_EQ(found.gallery, (std::vector<std::u16string>{u"http://img.alicdn.com/a/1.jpg",
                                                          u"http://img.alicdn.com/a/2.jpg"}));
    ASSERT_EQ(network.OpenedConnections().size(), 2u);
    EXPECT_EQ(network.OpenedConnections()[1].host, "item.shop.test");
}

TEST_F(GalleryPageTest, SavedPageThatIsNoItemPageGetsAClearMessage) {
    // The length 11 is given because the literal holds zero bytes: without it the string would end
    // after the first four.
    std::string binary = std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11) + std::string(5000, '\x7f');
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;  // after the path, or the whole message when it begins with "no"
    };
    // The plain text contains the word "auctionImages" on purpose: the name of the list alone does
    // not make a text a web page.
    const Case cases[] = {
        {"empty", "", " is empty"},
        {"a picture", binary, " is not a web page: it holds binary data"},
        {"plain text", "just some notes\nauctionImages", " is not a web page: it holds no markup"},
        {"a page without a gallery", "<html><body><p>hello</p></body></html>", kNoGallery},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("page.html", c.bytes);
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with "no ". The others begin with a space and follow the path: " is empty"
        // becomes "the saved page <path> is empty".
        const std::string expected =
            c.message.rfind("no ", 0) == 0 ? c.message : "the saved page " + path + c.message;
        EXPECT_EQ(test::FailureOf([&] { LoadSaved(path); }), expected);
    }
}

TEST_F(GalleryPageTest, SavedPageOverTheLimitIsRefusedUnread) {
    const std::filesystem::path path = dir.Path() / "huge.html";
    std::ofstream(path) << "<html>";
    // Sparse: the file is 200 MiB long without 200 MiB on the disk.
    std::filesystem::resize_file(path, std::uintmax_t{200} << 20);
    // The file starts with markup and the rest reads as zeros, so a message about its content
    // would mean the size was not checked first. 200 << 20 is 209,715,200 bytes, the 200 MiB that
    // the message names.
    EXPECT_EQ(
        test::FailureOf([&] { LoadSaved(path.string()); }),
        "the saved page " + path.string() + " is larger than 64 MiB (200 MiB); an item page is far smaller");
}

TEST_F(GalleryPageTest, SavedPageWithBytesInvalidInItsCharsetStillGivesItsGallery) {
    // Bytes that are no UTF-8 stand in the title; the gallery is in ASCII and comes out whole.
    std::string page = GalleryPageText();
    // Four bytes take the place of the four letters of "item". 0xC3 opens a two-byte sequence that
    // 0x28 cannot continue, and 0xFF and 0xFE never occur in UTF-8.
    page.replace(page.find("item</title>"), 4, "\xC3\x28\xFF\xFE");
    const ItemPage found = LoadSaved(Write("item.html", page));
    EXPECT_EQ(found.gallery.size(), 2u);
}

// Lists that are broken, huge or hold huge entries are read without harm: a broken list is no
// gallery and says so; a long one is read whole.
TEST_F(GalleryPageTest, MalformedAndHugeListsGiveAClearResult) {
    // The list goes into the script unescaped, so when it is cut off the closing braces and markup
    // run straight on from the break.
    const auto page = [](const std::string& list) {
        return "<html><body><script>var g_config = {idata: {item: {auctionImages: " + list +
               "}}};</script></body></html>";
    };
    struct Case {
        const char* name;
        std::string list;
        std::string failure;
    };
    // The last list is well formed, but none of its entries is a web address, so it ends in the
    // same failure as an empty one.
    const Case cases[] = {
        // A list cut off is not trusted in part.
        {"unterminated list", "[\"//img.example/1.jpg\", \"//img.example/2.jpg\"", kNoGallery},
        {"unterminated string", "[\"//img.example/1.jpg", kNoGallery},
        {"no list at all", "\"//img.example/1.jpg\"", kNoGallery},
        {"empty list", "[]", kNoGallery},
        {"only other schemes",
         "[\"data:image/png;base64,AAAA\", \"javascript:alert(1)\", \"file:///etc/passwd\"]", kNoGallery},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("page.html", page(c.list));
        EXPECT_EQ(test::FailureOf([&] { LoadSaved(path); }), c.failure);
    }

    // The first entry opens with a quote and the later ones with a comma and a quote, giving
    // "//img.example/0.jpg" to "//img.example/9999.jpg" with no trailing comma.
    std::string many = "[";
    for (int i = 0; i < 10000; ++i)
        many.append(i == 0 ? "\"" : ",\"")
            .append("//img.example/")
            .append(std::to_string(i))
            .append(".jpg\"");
    many += "]";
    const ItemPage found = LoadSaved(Write("many.html", page(many)));
    // An assertion, since back() on an empty gallery would be undefined.
    ASSERT_EQ(found.gallery.size(), 10000u);
    EXPECT_EQ(found.gallery.back(), u"https://img.example/9999.jpg");

    const std::string longEntry = "//img.example/" + std::string(100000, 'a') + ".jpg";
    const std::string path = Write("long.html", page("[\"" + longEntry + "\", \"//img.example/2.jpg\"]"));
    // Only the last entry is checked, which leaves open whether the entry of over 100,000
    // characters is kept: it must not cost the one after it.
    const std::string failure = test::FailureOf([&] {
        const ItemPage longList = LoadSaved(path);
        EXPECT_EQ(longList.gallery.back(), u"https://img.example/2.jpg");
    });
    // An exception would skip the check inside the lambda, so this line proves that the page
    // loaded and the check ran.
    EXPECT_EQ(failure, "(no failure)");
}

}  // namespace
}  // namespace fotomanta
