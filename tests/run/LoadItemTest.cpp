// Loading an item over the in-memory network and from saved pages: the sign-in page, the item id
// from the address, the description fetched when the page lacks it (its path as written, its
// charset from the address) and a description that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/Error.h"
#include "common/Utf.h"
#include "run/ItemRun.h"
#include "support/FakeNetwork.h"
#include "support/FolderFiles.h"
#include "support/ItemPages.h"
#include "support/Outcome.h"
#include "support/RunSite.h"
#include "support/TempDir.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

// Over http: the in-memory network's client is the designed one, which has no TLS.
constexpr const char* kDescription =
    "http://desc.shop.test/i4/600/x.desc%7Cvar%5Edesc%3Blang%5Egbk%3Bt%5E159";

class LoadItemTest : public ::testing::Test {
protected:
    GalleryPageSource Saved(const std::string& text) {
        const std::filesystem::path path = dir.Path() / ("page" + std::to_string(++m_pages) + ".html");
        test::WriteFile(path, text);
        return {GalleryPageSource::Kind::SavedPage, {}, Utf8ToUtf16(path.string())};
    }
    static GalleryPageSource Fetched(const std::string& address) {
        return {GalleryPageSource::Kind::Address, Utf8ToUtf16(address), {}};
    }
    static std::vector<std::string> Texts(const std::vector<std::u16string>& texts) {
        std::vector<std::string> utf8;
        for (const std::u16string& text : texts)
            utf8.push_back(Utf16ToUtf8(text));
        return utf8;
    }
    // The request line of request `index`.
    std::string RequestLine(std::size_t index) const {
        const std::string& head = network.Requests().at(index).head;
        return head.substr(0, head.find("\r\n"));
    }

    test::TempDir dir;
    test::FakeNetwork network;
    HttpClient http{network.MakeConnector()};

private:
    int m_pages = 0;
};

TEST_F(LoadItemTest, DescriptionIsFetchedWithItsPathAsWrittenAndReadInItsCharset) {
    const GalleryPageSource page = Saved(
        test::ItemPageText({"605258110430", "宝贝", {"https://img.test/g1.jpg"}, {}, {}, kDescription}));
    // "说明" in GBK, a quote escaped in the script string, a linked picture and a marker left out.
    const std::string html =
        "<p>\xCB\xB5\xC3\xF7 it\\'s <img src=\"https://img.test/d1.jpg_400x400.jpg\">"
        "<a href=\"https://shop.test/other\"><img src=\"https://img.test/banner.jpg\"></a>"
        "<img src=\"https://img.test/marker.png?p=1\"><img src=\"//img.test/d2.png\"></p>";
    network.AddConnection({{test::Ok("var desc='" + html + "';", "application/javascript").bytes}});
    const LoadedItem loaded = LoadItem(http, page, {false, true});
    EXPECT_EQ(loaded.descriptionFailure, u"");
    EXPECT_EQ(Texts(loaded.page.description),
              (std::vector<std::string>{"https://img.test/d1.jpg", "https://img.test/d2.png"}));
    ASSERT_EQ(network.Requests().size(), 1u);
    EXPECT_EQ(RequestLine(0), "GET /i4/600/x.desc%7Cvar%5Edesc%3Blang%5Egbk%3Bt%5E159 HTTP/1.1");
    ASSERT_EQ(network.OpenedConnections().size(), 1u);
    EXPECT_EQ(network.OpenedConnections()[0].host, "desc.shop.test");
    EXPECT_EQ(network.OpenedConnections()[0].port, 80);
}

TEST_F(LoadItemTest, DescriptionIsFetchedOnlyWhenAskedForAndMissingFromThePage) {
    struct Case {
        const char* what;
        test::ItemPageParts parts;
        ItemParts asked;
        std::vector<std::string> description;
    };
    const Case cases[] = {
        {"not asked for", {"1", "t", {"https://img.test/g.jpg"}, {}, {}, kDescription}, {true, false}, {}},
        {"held by the page",
         {"1", "t", {"https://img.test/g.jpg"}, {}, {"https://img.test/in-page.jpg"}, kDescription},
         {false, true},
         {"https://img.test/in-page.jpg"}},
        {"no address named", {"1", "t", {"https://img.test/g.jpg"}, {}, {}, {}}, {false, true}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LoadedItem loaded = LoadItem(http, Saved(test::ItemPageText(c.parts)), c.asked);
        EXPECT_EQ(Texts(loaded.page.description), c.description);
        EXPECT_EQ(loaded.descriptionFailure, u"");
    }
    EXPECT_TRUE(network.Requests().empty());
}

TEST_F(LoadItemTest, DescriptionThatCannotBeReadIsKeptAsTheItemsFailure) {
    const GalleryPageSource page =
        Saved(test::ItemPageText({"1", "t", {"https://img.test/g.jpg"}, {}, {}, kDescription}));
    const std::string name = Utf16ToUtf8(page.path);
    struct Case {
        const char* what;
        std::string answer;
        std::string reasonEnd;  // how the reason ends; empty: any reason in words
    };
    const Case cases[] = {
        {"no statement", test::Ok("<html>slider check</html>", "text/html").bytes, ""},
        {"a 404", test::NotFound().bytes, "HTTP/1.1 404 Not Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        network.AddConnection({{c.answer}});
        const LoadedItem loaded = LoadItem(http, page, {true, true});
        const std::string failure = Utf16ToUtf8(loaded.descriptionFailure);
        EXPECT_EQ(failure.rfind("the description of " + name + " could not be read: ", 0), 0u) << failure;
        EXPECT_GT(failure.size(), ("the description of " + name + " could not be read: ").size());
        EXPECT_EQ(failure.find("IOHandler"), std::string::npos) << "the answer was read, not refused";
        if (!c.reasonEnd.empty()) {
            EXPECT_EQ(failure.substr(failure.size() - std::min(failure.size(), c.reasonEnd.size())),
                      c.reasonEnd);
        }
        EXPECT_EQ(Texts(loaded.page.gallery), (std::vector<std::string>{"https://img.test/g.jpg"}))
            << "the rest of the item stays";
        EXPECT_TRUE(loaded.page.description.empty());
    }
}

TEST_F(LoadItemTest, ItemIdComesFromTheAddressWhenThePageNamesNone) {
    network.AddConnection(
        {{test::Ok(test::ItemPageText({"", "t", {"//img.test/g.jpg"}, {}, {}, {}}), "text/html").bytes},
         {test::Ok(test::ItemPageText({"777", "t", {"//img.test/g.jpg"}, {}, {}, {}}), "text/html").bytes}});
    const LoadedItem fromAddress = LoadItem(http, Fetched("http://item.shop.test/item.htm?spm=1&id=555"), {});
    EXPECT_EQ(fromAddress.page.item, u"555");
    EXPECT_EQ(Texts(fromAddress.page.gallery), (std::vector<std::string>{"http://img.test/g.jpg"}))
        << "a protocol-relative picture takes the fetched page's scheme";
    const LoadedItem fromPage = LoadItem(http, Fetched("http://item.shop.test/item.htm?id=555"), {});
    EXPECT_EQ(fromPage.page.item, u"777");
}

TEST_F(LoadItemTest, PageThatIsNoItemFailsInWords) {
    // A sign-in page says what to do about it, saved or fetched, before its missing gallery.
    const std::string signIn =
        "<html><head><title>登录</title></head><body><form "
        "action=\"https://login.taobao.com/member/login.jhtml\">"
        "<input type=\"password\" name=\"TPL_password\"></form></body></html>";
    const GalleryPageSource saved = Saved(signIn);
    const std::string advice =
        " is the shop's sign-in page, not an item page: sign in in the browser, open the item and save it "
        "again";
    EXPECT_EQ(test::FailureOf([&] { LoadItem(http, saved, {}); }), Utf16ToUtf8(saved.path) + advice);
    network.AddConnection({{test::Ok(signIn, "text/html").bytes}});
    EXPECT_EQ(test::FailureOf([&] { LoadItem(http, Fetched("http://item.shop.test/item.htm?id=2"), {}); }),
              "http://item.shop.test/item.htm?id=2" + advice);

    const GalleryPageSource empty = Saved("<html><body>nothing here</body></html>");
    EXPECT_EQ(test::FailureOf([&] { LoadItem(http, empty, {}); }),
              "no item gallery found: Fotomanta reads item pages of Taobao, Tmall, 1688 and AliExpress");
    network.AddConnection({{test::NotFound().bytes}});
    EXPECT_EQ(test::FailureOf([&] { LoadItem(http, Fetched("http://item.shop.test/item.htm?id=1"), {}); }),
              "HTTP/1.1 404 Not Found");
}

}  // namespace
}  // namespace fotomanta
