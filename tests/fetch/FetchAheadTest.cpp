// HttpClient::FetchAhead and ConnectAhead against a scripted HTTP/2 server of the tests' own
// (python's h2 over TLS, a certificate of the test's authority for the shop's host name, reached
// through the resolve table), which logs each request as it arrives and can hold an answer until
// another has gone: what is asked for ahead from another thread while a fetch runs, or sent on a
// connection opened ahead, comes whole to the fetch that names it and is asked for once, on one
// connection, by a fetch of one address too; an answer ahead that is not content is asked for again;
// what is kept ahead stays within its part of the budget; the next page read ahead has its pictures
// asked for while this item's arrive; a host that refuses fails each picture as it would without.
// These tests run under ThreadSanitizer too: the fetch runs on one thread while another asks ahead.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/Error.h"
#include "common/Utf.h"
#include "platform/CancelSignal.h"
#include "run/ItemReadAhead.h"
#include "run/ItemRun.h"
#include "support/ChildServer.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/Http2FaultTest.h"
#include "support/ItemPages.h"
#include "support/Latch.h"
#include "support/TempDir.h"
#include "support/TestAuthority.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

namespace fs = std::filesystem;
using test::TestAuthority;

// What one fetch of many gave: each address's bytes or its failure, by index.
struct Fetched {
    std::map<std::int32_t, std::string> bodies;
    std::map<std::int32_t, std::u16string> failures;
};

// Fetches `addresses` through `client`, checking that each ends once, after it started, and
// telling `onStart` of each start.
Fetched Fetch(HttpClient& client, const std::vector<std::u16string>& addresses,
              const std::function<void(std::int32_t)>& onStart = {}) {
    Fetched fetched;
    std::map<std::int32_t, bool> started;
    FetchHooks hooks;
    hooks.started = [&](std::int32_t index) {
        EXPECT_FALSE(started[index]) << "started twice: " << index;
        started[index] = true;
        if (onStart)
            onStart(index);
    };
    hooks.ended = [&](std::int32_t index, ByteBuffer& body, const std::u16string& failure) {
        EXPECT_TRUE(started[index]) << "ended before it started: " << index;
        EXPECT_EQ(fetched.bodies.count(index) + fetched.failures.count(index), 0u)
            << "ended twice: " << index;
        if (failure.empty())
            fetched.bodies[index] = std::string(body.Bytes().begin(), body.Bytes().end());
        else
            fetched.failures[index] = failure;
    };
    client.FetchMany(addresses, hooks);
    EXPECT_EQ(fetched.bodies.size() + fetched.failures.size(), addresses.size());
    return fetched;
}

// Fetches `first` through `client` on a thread of its own while this thread asks `client` for
// `ahead`, with the cookies of a companion: once the fetch has started its first picture and
// before it sends anything, so that they go with its own requests; then `more` at once, while it
// runs, without waiting for anything.
Fetched FetchWhileAsking(HttpClient& client, const std::vector<std::u16string>& first,
                         const std::vector<std::u16string>& ahead,
                         const std::vector<std::u16string>& more = {}) {
    CancelSignal stop;
    const HttpClient companion(client, &stop);
    test::Latch started;
    test::Latch asked;
    Fetched fetched;
    std::thread fetch([&] {
        try {
            fetched = Fetch(client, first, [&](std::int32_t index) {
                if (index == 0) {
                    started.Set();
                    EXPECT_TRUE(asked.Wait());
                }
            });
        } catch (const Error& error) {
            ADD_FAILURE() << Utf16ToUtf8(error.Message());
        }
    });
    EXPECT_TRUE(started.Wait());
    client.FetchAhead(ahead, companion);
    asked.Set();
    if (!more.empty())
        client.FetchAhead(more, companion);
    fetch.join();
    return fetched;
}

class FetchAheadTest : public test::Http2FaultTest {
protected:
    // Serves pictures 0 … count-1, each of `size` bytes and bytes of its own, breaking as `fault`
    // says (see Http2FaultServer.py); the logs start empty.
    void Serve(int count, std::size_t size, const std::string& fault = "none") {
        m_server.reset();
        fs::remove(m_served.Path() / "requests.log");
        fs::remove(m_served.Path() / "connections.log");
        m_pictures.clear();
        for (int n = 0; n < count; ++n) {
            m_pictures.push_back(test::PictureBytes("jpg", size, static_cast<unsigned>(n)));
            test::WriteFile(m_served.Path() / std::to_string(n), m_pictures.back());
        }
        m_port = test::FreeLoopbackPort();
        const auto identity = Authority().Server(TestAuthority::Certificate::ShopHost);
        m_server = std::make_unique<test::ChildServer>(
            std::vector<std::string>{kPython, FOTOMANTA_HTTP2_FAULT_SERVER, std::to_string(m_port),
                                     identity.certificate.string(), identity.key.string(),
                                     m_served.Path().string(), fault},
            m_port);
        ASSERT_TRUE(m_server->Ready()) << "the HTTP/2 server did not start";
    }

    // The logs start empty again, the server as it was.
    void ForgetRequests() const {
        fs::remove(m_served.Path() / "requests.log");
        fs::remove(m_served.Path() / "connections.log");
    }

    ClientSettings Settings() const {
        ClientSettings settings;
        settings.allowHttps = true;
        settings.extraAuthorityFile = Authority().AuthorityFile().string();
        settings.offerHttp2 = true;
        settings.resolve.push_back({TestAuthority::kShopHost, m_port, "127.0.0.1"});
        return settings;
    }

    // The server's address of `path`.
    std::u16string Address(const std::string& path) const {
        return Utf8ToUtf16("https://" + std::string(TestAuthority::kShopHost) + ":" + std::to_string(m_port) +
                           path);
    }
    std::vector<std::u16string> Addresses(const std::vector<std::string>& paths) const {
        std::vector<std::u16string> addresses;
        for (const std::string& path : paths)
            addresses.push_back(Address(path));
        return addresses;
    }

    // Every fetch of `fetched` ended whole with the bytes of `pictures`, in the order of its
    // addresses.
    void ExpectWhole(const Fetched& fetched, const std::vector<int>& pictures) const {
        EXPECT_TRUE(fetched.failures.empty()) << Utf16ToUtf8(fetched.failures.begin()->second);
        ASSERT_EQ(fetched.bodies.size(), pictures.size());
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            EXPECT_TRUE(fetched.bodies.at(static_cast<std::int32_t>(i)) ==
                        m_pictures.at(static_cast<std::size_t>(pictures[i])))
                << "not byte for byte: " << i;
        }
    }

    // The paths the server was asked for, in the order the requests came.
    std::vector<std::string> Requested() const {
        std::vector<std::string> paths;
        for (const auto& [connection, path] : Requests())
            paths.push_back(path);
        return paths;
    }
    // The requests the server had, each with its connection's number, in the order they came.
    std::vector<std::pair<int, std::string>> Requests() const {
        std::vector<std::pair<int, std::string>> requests;
        for (const std::string& line : LogLines(m_served.Path() / "requests.log")) {
            std::istringstream fields(line);
            int connection = 0;
            std::string path;
            fields >> connection >> path;
            requests.emplace_back(connection, path);
        }
        return requests;
    }
    // The HTTP/2 connections the server took, and those that carried requests.
    int Connections() const { return static_cast<int>(LogLines(m_served.Path() / "connections.log").size()); }
    int ConnectionsAsked() const {
        std::map<int, int> asked;
        for (const auto& [connection, path] : Requests())
            ++asked[connection];
        return static_cast<int>(asked.size());
    }

    test::TempDir m_served;
    std::uint16_t m_port = 0;
    std::unique_ptr<test::ChildServer> m_server;
    std::vector<std::string> m_pictures;
};

// How often each of `paths` occurs.
std::map<std::string, int> Counted(const std::vector<std::string>& paths) {
    std::map<std::string, int> counts;
    for (const std::string& path : paths)
        ++counts[path];
    return counts;
}

std::ptrdiff_t PositionOf(const std::vector<std::string>& paths, const std::string& path) {
    return std::find(paths.begin(), paths.end(), path) - paths.begin();
}

TEST_F(FetchAheadTest, WhatIsAskedAheadFromAnotherThreadComesWholeToTheNextFetchAndIsAskedForOnce) {
    Serve(11, 40'000);
    HttpClient client(Settings());
    // Picture 1 is answered only after picture 4, asked ahead: 4 comes whole while the fetch runs.
    // Picture 6 is answered only after picture 10, which only the next fetch names: it is still on
    // its way when that one starts. 7 to 9 are asked for while the fetch runs, as it may be.
    const std::vector<std::string> ahead = {"/p/2", "/p/3", "/p/4", "/p/5", "/p/6?after=/p/10"};
    const std::vector<std::string> more = {"/p/7", "/p/8", "/p/9"};
    ExpectWhole(
        FetchWhileAsking(client, Addresses({"/p/0", "/p/1?after=/p/4"}), Addresses(ahead), Addresses(more)),
        {0, 1});
    const std::vector<std::string> next = {"/p/10", "/p/2", "/p/3", "/p/4", "/p/5", "/p/6?after=/p/10",
                                           "/p/7",  "/p/8", "/p/9"};
    ExpectWhole(Fetch(client, Addresses(next)), {10, 2, 3, 4, 5, 6, 7, 8, 9});

    const std::vector<std::string> requested = Requested();
    std::map<std::string, int> once;
    for (const std::string& path : next)
        once[path] = 1;
    once["/p/0"] = 1;
    once["/p/1?after=/p/4"] = 1;
    EXPECT_EQ(Counted(requested), once);
    EXPECT_EQ(Connections(), 1);
    // Those asked for before the fetch sent anything went out with its own requests.
    for (const std::string& path : ahead)
        EXPECT_LT(PositionOf(requested, path), PositionOf(requested, "/p/10")) << path;
}

TEST_F(FetchAheadTest, RequestsSentOnAConnectionOpenedAheadAreTheFetchsOwnAndGoOnce) {
    Serve(6, 30'000);
    const std::string otherHost =
        "https://" + std::string(TestAuthority::kImageHost) + ":" + std::to_string(m_port) + "/p/2";
    const std::string plain =
        "http://" + std::string(TestAuthority::kShopHost) + ":" + std::to_string(m_port) + "/p/3";
    struct Case {
        const char* name;
        std::vector<std::u16string> ahead;  // the requests ConnectAhead is given
        std::vector<std::string> sent;      // the order the server has the fetch's requests in
    };
    const Case cases[] = {
        {"the connection alone", {}, {"/p/0", "/p/1", "/p/2", "/p/3", "/p/4", "/p/5"}},
        {"some of the list, out of its order",
         Addresses({"/p/4", "/p/1"}),
         {"/p/4", "/p/1", "/p/0", "/p/2", "/p/3", "/p/5"}},
        {"every one of the list",
         Addresses({"/p/0", "/p/1", "/p/2", "/p/3", "/p/4", "/p/5"}),
         {"/p/0", "/p/1", "/p/2", "/p/3", "/p/4", "/p/5"}},
        // Another host's, plain http and one named twice are left for the fetch to ask for in its turn.
        {"another host, plain http, twice",
         {Utf8ToUtf16(otherHost), Utf8ToUtf16(plain), Address("/p/5"), Address("/p/5")},
         {"/p/5", "/p/0", "/p/1", "/p/2", "/p/3", "/p/4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetRequests();
        HttpClient client(Settings());
        client.ConnectAhead(Address("/p/0"), c.ahead);
        ExpectWhole(Fetch(client, Addresses({"/p/0", "/p/1", "/p/2", "/p/3", "/p/4", "/p/5"})),
                    {0, 1, 2, 3, 4, 5});
        EXPECT_EQ(Requested(), c.sent);
        EXPECT_EQ(Connections(), 1);
    }
}

TEST_F(FetchAheadTest, AFetchOfOnePictureTakesWhatWasAskedAheadForIt) {
    // One address alone is otherwise fetched over the client's own connection.
    Serve(3, 30'000);
    struct Case {
        const char* name;
        bool connectAhead;  // else asked while a fetch runs, and come whole by its end
    };
    for (const Case& c :
         {Case{"sent on a connection opened ahead", true}, Case{"asked while a fetch ran", false}}) {
        SCOPED_TRACE(c.name);
        ForgetRequests();
        HttpClient client(Settings());
        if (c.connectAhead)
            client.ConnectAhead(Address("/p/2"), Addresses({"/p/2"}));
        else
            ExpectWhole(FetchWhileAsking(client, Addresses({"/p/0", "/p/1?after=/p/2"}), Addresses({"/p/2"})),
                        {0, 1});
        ExpectWhole(Fetch(client, Addresses({"/p/2"})), {2});
        EXPECT_EQ(Counted(Requested())["/p/2"], 1);
        EXPECT_EQ(Connections(), 1);
    }
}

TEST_F(FetchAheadTest, AnAnswerAheadThatIsNotContentIsAskedForAgainByTheFetchThatNamesIt) {
    // Picture 1 of the fetch is answered only after the one asked ahead, which is thus over while
    // the fetch runs.
    struct Case {
        const char* fault;
        std::string ahead;
        std::u16string failure;  // of the next fetch; empty: whole
        std::map<std::string, int> asked;
    };
    const Case cases[] = {
        {"none", "/p/9", u"HTTP/2 404", {{"/p/0", 1}, {"/p/1?after=/p/9", 1}, {"/p/9", 2}, {"/p/7", 1}}},
        {"reset",
         "/p/3",
         u"the server reset the stream (INTERNAL_ERROR)",
         {{"/p/0", 1}, {"/p/1?after=/p/3", 1}, {"/p/3", 2}, {"/p/7", 1}}},
        // A redirect is followed by the fetch, in its turn.
        {"redirect",
         "/p/6",
         u"",
         {{"/p/0", 1}, {"/p/1?after=/p/6", 1}, {"/p/6", 2}, {"/moved/6", 1}, {"/p/7", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Serve(8, 20'000, c.fault);
        HttpClient client(Settings());
        ExpectWhole(
            FetchWhileAsking(client, Addresses({"/p/0", "/p/1?after=" + c.ahead}), Addresses({c.ahead})),
            {0, 1});
        // Two addresses, as one alone is fetched over HTTP/1.1.
        const Fetched next = Fetch(client, Addresses({c.ahead, "/p/7"}));
        EXPECT_EQ(next.bodies.at(1), m_pictures[7]);
        if (c.failure.empty()) {
            EXPECT_EQ(next.bodies.at(0), m_pictures.at(std::stoul(c.ahead.substr(3))));
            EXPECT_TRUE(next.failures.empty());
        } else {
            EXPECT_EQ(next.bodies.count(0), 0u);
            EXPECT_EQ(next.failures, (std::map<std::int32_t, std::u16string>{{0, c.failure}}));
        }
        EXPECT_EQ(Counted(Requested()), c.asked);
        EXPECT_EQ(ConnectionsAsked(), 1);
    }
}

TEST_F(FetchAheadTest, AnswersKeptAheadStayWithinAQuarterOfTheBudget) {
    // Pictures of 64 KiB: a quarter of the budget has room for so many of them ahead, counted as
    // they are asked for and as they come; the rest go with the fetch that names them, after its
    // first address, which was not asked ahead.
    struct Case {
        std::size_t budget;
        std::ptrdiff_t ahead;
    };
    const Case cases[] = {{256 << 10, 1}, {512 << 10, 2}, {1 << 20, 4}};
    Serve(10, 64 << 10);
    const std::vector<std::string> asked = {"/p/3", "/p/4", "/p/5", "/p/6", "/p/7", "/p/8"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        ForgetRequests();
        ClientSettings settings = Settings();
        settings.inFlightBudget = c.budget;
        HttpClient client(settings);
        ExpectWhole(FetchWhileAsking(client, Addresses({"/p/0", "/p/1"}), Addresses(asked)), {0, 1});
        std::vector<std::string> next = {"/p/9"};
        next.insert(next.end(), asked.begin(), asked.end());
        ExpectWhole(Fetch(client, Addresses(next)), {9, 3, 4, 5, 6, 7, 8});
        const std::vector<std::string> requested = Requested();
        EXPECT_EQ(PositionOf(requested, "/p/9") - 2, c.ahead);
        std::map<std::string, int> once{{"/p/0", 1}, {"/p/1", 1}};
        for (const std::string& path : next)
            once[path] = 1;
        EXPECT_EQ(Counted(requested), once);
        EXPECT_EQ(Connections(), 1);
    }
}

TEST_F(FetchAheadTest, TheNextPageReadAheadHasItsPicturesAskedForWhileThisOnesArrive) {
    Serve(4, 30'000);
    const fs::path saved = m_served.Path() / "next.html";
    test::WriteFile(
        saved,
        test::ItemPageText(
            {"7", "下一个", {Utf16ToUtf8(Address("/p/2")), Utf16ToUtf8(Address("/p/3"))}, {}, {}, {}}));
    HttpClient client(Settings());
    ItemReadAhead ahead(client);
    ahead.Start(1, {GalleryPageSource::Kind::SavedPage, {}, Utf8ToUtf16(saved.string())}, {});
    // This item's picture 1 is answered only after the next one's picture 3. The next page is
    // taken once this item's first picture has started: its pictures have been asked for by then.
    std::optional<LoadedItem> next;
    ExpectWhole(Fetch(client, Addresses({"/p/0", "/p/1?after=/p/3"}),
                      [&](std::int32_t index) {
                          if (index == 0)
                              next = ahead.Take();
                      }),
                {0, 1});
    ASSERT_TRUE(next.has_value());
    ExpectWhole(Fetch(client, AddressesOf(PlanItemPictures(next->page, {}))), {2, 3});
    EXPECT_EQ(Counted(Requested()),
              (std::map<std::string, int>{{"/p/0", 1}, {"/p/1?after=/p/3", 1}, {"/p/2", 1}, {"/p/3", 1}}));
    EXPECT_EQ(Connections(), 1);
}

TEST(FetchAheadRefusedTest, AHostThatRefusesFailsEachPictureAsWithoutConnectingAhead) {
    // Nothing listens on the port.
    const std::uint16_t port = test::FreeLoopbackPort();
    ClientSettings settings;
    settings.allowHttps = true;
    settings.offerHttp2 = true;
    settings.resolve.push_back({TestAuthority::kShopHost, port, "127.0.0.1"});
    std::vector<std::u16string> addresses;
    for (const char* path : {"/p/0", "/p/1", "/p/2"})
        addresses.push_back(Utf8ToUtf16("https://" + std::string(TestAuthority::kShopHost) + ":" +
                                        std::to_string(port) + path));
    // Many pictures, and one alone, which goes otherwise than many.
    for (const std::vector<std::u16string>& pictures :
         {addresses, std::vector<std::u16string>{addresses.front()}}) {
        SCOPED_TRACE(pictures.size());
        std::map<std::int32_t, std::u16string> without;
        {
            HttpClient client(settings);
            without = Fetch(client, pictures).failures;
        }
        ASSERT_EQ(without.size(), pictures.size());
        for (const auto& [index, failure] : without)
            EXPECT_FALSE(failure.empty()) << index;
        struct Case {
            const char* name;
            std::vector<std::u16string> ahead;
        };
        const Case cases[] = {{"the connection alone", {}}, {"with requests", pictures}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            {
                HttpClient client(settings);
                client.ConnectAhead(pictures.front(), c.ahead);
                const Fetched fetched = Fetch(client, pictures);
                EXPECT_TRUE(fetched.bodies.empty());
                EXPECT_EQ(fetched.failures, without);
            }
            // One never taken by a fetch goes with its client.
            HttpClient unused(settings);
            unused.ConnectAhead(pictures.front(), c.ahead);
        }
    }
}

}  // namespace
}  // namespace fotomanta
