// ItemReadAhead reads the next page on a thread of its own: Take gives what LoadItem gives for the
// page, or raises what it raised, and the reader going while a page is still on its way ends the
// page's wait at once. These tests run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/Error.h"
#include "common/Utf.h"
#include "run/ItemReadAhead.h"
#include "run/ItemRun.h"
#include "support/FolderFiles.h"
#include "support/ItemPages.h"
#include "support/Latch.h"
#include "support/RunSite.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

// A page as read, or the failure in words.
struct Outcome {
    std::u16string item;
    std::u16string title;
    std::vector<std::u16string> gallery;
    std::optional<std::u16string> failure;
    bool operator==(const Outcome&) const = default;
};

template <typename Read>
Outcome Of(Read read) {
    Outcome outcome;
    try {
        const LoadedItem loaded = read();
        outcome.item = loaded.page.item;
        outcome.title = loaded.page.title;
        outcome.gallery = loaded.page.gallery;
    } catch (const Error& error) {
        outcome.failure = error.Message();
    }
    return outcome;
}

ClientSettings GallerySettings() {
    ClientSettings settings;
    settings.allowHttps = true;
    return settings;
}

TEST(ItemReadAheadTest, TakeGivesWhatLoadItemGivesForThePageOrRaisesWhatItRaised) {
    test::TempDir dir;
    const std::filesystem::path saved = dir.Path() / "item.html";
    test::WriteFile(
        saved,
        test::ItemPageText(
            {"605258110430", "宝贝", {"https://img.test/g1.jpg", "https://img.test/g2.jpg"}, {}, {}, {}}));
    // Each page is asked for twice: once read ahead, once by LoadItem.
    test::ScriptedServer server(test::ScriptedServer::Replies(
        {test::NotFound(), test::NotFound(),
         test::Ok(test::ItemPageText({"7", "页", {"https://img.test/g3.jpg"}, {}, {}, {}}), "text/html"),
         test::Ok(test::ItemPageText({"7", "页", {"https://img.test/g3.jpg"}, {}, {}, {}}), "text/html")}));
    struct Case {
        const char* name;
        GalleryPageSource source;
        bool fails;
    };
    const Case cases[] = {
        {"a saved page", {GalleryPageSource::Kind::SavedPage, {}, Utf8ToUtf16(saved.string())}, false},
        {"a saved page that does not exist",
         {GalleryPageSource::Kind::SavedPage, {}, Utf8ToUtf16((dir.Path() / "none.html").string())},
         true},
        {"a page the server does not have",
         {GalleryPageSource::Kind::Address, Utf8ToUtf16(server.Url("/a")), {}},
         true},
        {"a page fetched", {GalleryPageSource::Kind::Address, Utf8ToUtf16(server.Url("/b")), {}}, false},
    };
    HttpClient http(GallerySettings());
    ItemReadAhead ahead(http);
    std::size_t index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ahead.Start(++index, c.source, {});
        EXPECT_TRUE(ahead.Holds(index));
        EXPECT_FALSE(ahead.Holds(index + 1));
        const Outcome read = Of([&] { return ahead.Take(); });
        EXPECT_FALSE(ahead.Holds(index));
        EXPECT_EQ(read.failure.has_value(), c.fails);
        EXPECT_TRUE(read == Of([&] { return LoadItem(http, c.source, {}); }))
            << Utf16ToUtf8(read.failure.value_or(u"")) << " / " << Utf16ToUtf8(read.title);
    }
}

TEST(ItemReadAheadTest, GoingWhileThePageIsOnItsWayEndsItsWaitAtOnce) {
    test::Latch asked;
    test::Latch released;
    // A server that takes the request and never answers, until the test lets it go.
    test::ScriptedServer server([&](test::ScriptedConnection& connection) {
        connection.ReadRequest();
        asked.Set();
        released.Wait();
    });
    HttpClient http(GallerySettings());
    auto ahead = std::make_unique<ItemReadAhead>(http);
    ahead->Start(1, {GalleryPageSource::Kind::Address, Utf8ToUtf16(server.Url("/item.htm?id=1")), {}}, {});
    ASSERT_TRUE(asked.Wait());
    test::Latch gone;
    std::thread going([&] {
        ahead.reset();
        gone.Set();
    });
    EXPECT_TRUE(gone.Wait()) << "the reader waited for the page";
    released.Set();
    going.join();
}

// A 200 answer of an HTML page that sets `cookie`.
test::Reply SettingCookie(const std::string& page, const std::string& cookie) {
    return {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nSet-Cookie: " + cookie +
            "\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page};
}

// The Cookie header of a request head; empty when it has none.
std::string CookieOf(const std::string& head) {
    const std::string name = "\r\nCookie: ";
    const std::size_t at = head.find(name);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + name.size();
    return head.substr(start, head.find("\r\n", start) - start);
}

TEST(ItemReadAheadTest, ThePageGoesWithTheRunsCookiesAndTheRunTakesThePagesBack) {
    const std::string page = test::ItemPageText({"7", "页", {"https://img.test/g3.jpg"}, {}, {}, {}});
    test::ScriptedServer server(
        test::ScriptedServer::Replies({SettingCookie("<p>start</p>", "run=1"), SettingCookie(page, "page=2"),
                                       test::Ok("<p>after</p>", "text/html")}));
    HttpClient http(GallerySettings());
    http.FetchPageText(Utf8ToUtf16(server.Url("/start")));
    ItemReadAhead ahead(http);
    ahead.Start(1, {GalleryPageSource::Kind::Address, Utf8ToUtf16(server.Url("/page")), {}}, {});
    EXPECT_EQ(ahead.Take().page.item, u"7");
    http.FetchPageText(Utf8ToUtf16(server.Url("/after")));
    const std::vector<test::RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(CookieOf(requests[1].head), "run=1");
    EXPECT_EQ(CookieOf(requests[2].head), "run=1; page=2");
}

}  // namespace
}  // namespace fotomanta
