// The browser's way into the window: the real fotomanta-host on a fake browser's pipes, against
// this window listening on its socket, with pictures served on 127.0.0.1. A page saved at once,
// a page waiting for Download, pages the window refuses in words, a page over 1 MiB, two pages as
// two rows, Cancel told as cancelled, a row removed told as an error, bad messages changing
// nothing, and the socket's stale file.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLabel>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "GalleryFixture.h"
#include "TestPictures.h"
#include "gallery/BrowserServer.h"
#include "gallery/GalleryApplication.h"
#include "gallery/GalleryModel.h"
#include "gallery/PageListView.h"
#include "host/MessageFrames.h"
#include "host/WindowLink.h"
#include "support/FakeBrowser.h"
#include "support/FileSite.h"
#include "support/FolderFiles.h"

namespace fotomanta::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr int kPatienceMs = 30000;

Json Page(const std::string& id, const std::string& html, bool saveAtOnce,
          const std::string& url = "https://item.taobao.com/item.htm?id=605258110430") {
    return {{"type", "page"},
            {"version", 1},
            {"id", id},
            {"url", url},
            {"title", "宝贝"},
            {"html", html},
            {"saveAtOnce", saveAtOnce}};
}

// The types of `messages`, in order.
std::vector<std::string> Types(const std::vector<Json>& messages) {
    std::vector<std::string> types;
    for (const Json& message : messages)
        types.push_back(message.value("type", ""));
    return types;
}

class BrowserPagesTest : public GalleryWindowTest {
protected:
    void SetUp() override {
        GalleryWindowTest::SetUp();
        if (const char* before = std::getenv("XDG_RUNTIME_DIR"))
            m_runtimeBefore = before;
        ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    }
    void TearDown() override {
        m_browser.reset();
        GalleryWindowTest::TearDown();
        if (m_runtimeBefore)
            ::setenv("XDG_RUNTIME_DIR", m_runtimeBefore->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

    fs::path SocketPath() const { return runtime.Path() / "fotomanta" / "gallery"; }
    // The window, taking the browser's pages on its socket.
    GalleryWindow& ListeningWindow() {
        GalleryWindow& gallery = Window();
        if (m_server == nullptr) {
            m_server = TakeBrowserPages(gallery);
            EXPECT_TRUE(m_server->Listening());
        }
        return gallery;
    }
    // The browser, with fotomanta-host started on its pipes.
    FakeBrowser& Browser() {
        if (!m_browser)
            m_browser = std::make_unique<FakeBrowser>(
                FOTOMANTA_HOST,
                std::vector<std::string>{"chrome-extension://ecijmegjihemgnecdimnddnclfkgnipd/"},
                std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime.Path().string(), "PATH=/usr/bin:/bin"});
        return *m_browser;
    }
    // Waits, running the window's events, until a message of `type` about `id` has come.
    Json WaitForType(const std::string& id, const std::string& type) {
        Json found;
        (void)QTest::qWaitFor(
            [&] {
                found = FirstOfType(Browser().MessagesAbout(id), type);
                return found.is_object();
            },
            kPatienceMs);
        return found;
    }
    // Waits until a message that ends page `id` (done, error, cancelled, waiting) has come.
    Json WaitForEnd(const std::string& id) {
        Json found;
        (void)QTest::qWaitFor(
            [&] {
                for (const Json& message : Browser().MessagesAbout(id)) {
                    const std::string type = message.value("type", "");
                    if (type == "done" || type == "error" || type == "cancelled" || type == "waiting")
                        found = message;
                }
                return found.is_object();
            },
            kPatienceMs);
        return found;
    }

    std::string ThreePicturesPage() {
        return SavedPageListing({site.Url("/1.jpg"), site.Url("/2.png"), site.Url("/3.jpg")});
    }

    const std::map<std::string, std::string> pictures{
        {"/1.jpg", PictureBytes("JPEG", 640, 480, Qt::red)},
        {"/2.png", PictureBytes("PNG", 300, 600, Qt::green)},
        {"/3.jpg", PictureBytes("JPEG", 200, 100, Qt::blue)},
        {"/slow.jpg", PictureBytes("JPEG", 2000, 2000, Qt::cyan)}};
    FileSite site{pictures, {"/slow.jpg"}};
    TempDir runtime;
    BrowserServer* m_server = nullptr;
    std::unique_ptr<FakeBrowser> m_browser;
    std::optional<std::string> m_runtimeBefore;
};

TEST_F(BrowserPagesTest, APageSavedAtOnceIsSavedWholeWithItsProgressAndItsFolderTold) {
    GalleryWindow& gallery = ListeningWindow();
    Browser().Send(Page("tab-1", ThreePicturesPage(), true));
    const Json done = WaitForEnd("tab-1");
    ASSERT_EQ(done.value("type", ""), "done") << done.dump();
    EXPECT_EQ(done["saved"], 3);
    EXPECT_EQ(done["failed"], 0);
    const fs::path folder = done["folder"].get<std::string>();
    EXPECT_EQ(folder.parent_path(), saveFolder.Path());
    EXPECT_EQ(FilesIn(folder), (Files{{"1.jpg", pictures.at("/1.jpg")},
                                      {"2.png", pictures.at("/2.png")},
                                      {"3.jpg", pictures.at("/3.jpg")}}));
    const std::vector<Json> messages = Browser().MessagesAbout("tab-1");
    EXPECT_EQ(Types(messages),
              (std::vector<std::string>{"accepted", "progress", "progress", "progress", "progress", "done"}));
    for (int saved = 0; saved <= 3; ++saved) {
        EXPECT_EQ(messages[static_cast<std::size_t>(saved) + 1]["done"], saved);
        EXPECT_EQ(messages[static_cast<std::size_t>(saved) + 1]["count"], 3);
    }
    // The page is a row of the window, as if dropped.
    EXPECT_EQ(gallery.Pages()->Count(), 1);
    EXPECT_EQ(gallery.RunFolder().toStdString(), folder.string());
}

TEST_F(BrowserPagesTest, APageNotSavedAtOnceWaitsWithItsPreviewsForTheUsersDownload) {
    GalleryWindow& gallery = ListeningWindow();
    Browser().Send(Page("tab-2", ThreePicturesPage(), false));
    const Json waiting = WaitForEnd("tab-2");
    ASSERT_EQ(waiting.value("type", ""), "waiting") << waiting.dump();
    EXPECT_EQ(waiting["count"], 3);
    EXPECT_TRUE(fs::is_empty(saveFolder.Path()));
    ASSERT_EQ(gallery.Pages()->Count(), 1);
    ASSERT_EQ(gallery.Model()->Count(), 3);
    ASSERT_EVENTUALLY_EQ(gallery.Model()->index(1).data(Qt::DecorationRole).value<QPixmap>().size(),
                         QSize(64, 128), kPatienceMs);
    // The user's Download saves it, and the browser hears of it while the port is open.
    ASSERT_TRUE(DownloadAndWait());
    const Json done = WaitForType("tab-2", "done");
    ASSERT_TRUE(done.is_object());
    EXPECT_EQ(done["saved"], 3);
}

TEST_F(BrowserPagesTest, ASignInPageAndAPageWithoutAnItemAreRefusedInTheWindowsWords) {
    GalleryWindow& gallery = ListeningWindow();
    const struct Case {
        const char* id;
        std::string html;
        const char* words;
    } cases[] = {
        {"sign-in", ReadFile(fs::path(FOTOMANTA_FIXTURES_DIR) / "sign-in/taobao-sign-in.html"),
         "sign-in page"},
        {"no-item", "<!DOCTYPE html><html><body><p>A shop's home page</p></body></html>", "no item gallery"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.id);
        Browser().Send(Page(test.id, test.html, true, std::string("https://login.taobao.com/") + test.id));
        const Json error = WaitForEnd(test.id);
        ASSERT_EQ(error.value("type", ""), "error") << error.dump();
        const std::string words = error["message"].get<std::string>();
        EXPECT_NE(words.find(test.words), std::string::npos) << words;
        EXPECT_EQ(words, gallery.MessageLabel()->text().toStdString());
    }
    EXPECT_TRUE(fs::is_empty(saveFolder.Path()));
}

TEST_F(BrowserPagesTest, APageOverOneMiBAndTwoPagesOfOnePortAreRowsOfTheirOwn) {
    GalleryWindow& gallery = ListeningWindow();
    std::string big = ThreePicturesPage();
    big.insert(big.find("</body>"), "<!--" + std::string(3 << 20, 'x') + "-->");
    Browser().Send(Page("big", big, false, "https://item.taobao.com/item.htm?id=1"));
    // Another item: one item is one row, however often it is sent.
    std::string small = SavedPageListing({site.Url("/3.jpg")});
    small.replace(small.find("itemId : '1'"), 12, "itemId : '2'");
    Browser().Send(Page("small", small, false, "https://item.taobao.com/item.htm?id=2"));
    ASSERT_EQ(WaitForEnd("big").value("type", ""), "waiting");
    ASSERT_EQ(WaitForEnd("small").value("type", ""), "waiting");
    EXPECT_EQ(WaitForEnd("big")["count"], 3);
    EXPECT_EQ(WaitForEnd("small")["count"], 1);
    EXPECT_EQ(gallery.Pages()->Count(), 2);
}

TEST_F(BrowserPagesTest, TheWindowsCancelIsToldAsCancelled) {
    GalleryWindow& gallery = ListeningWindow();
    Browser().Send(Page("slow", SavedPageListing({site.Url("/1.jpg"), site.Url("/slow.jpg")}), true));
    ASSERT_TRUE(WaitForType("slow", "progress").is_object());
    ASSERT_TRUE(site.StallReached().Wait());
    ASSERT_EVENTUALLY_TRUE(gallery.Downloading(), kPatienceMs);
    gallery.Cancel();
    const Json end = WaitForEnd("slow");
    EXPECT_EQ(end.value("type", ""), "cancelled") << end.dump();
    EXPECT_FALSE(FirstOfType(Browser().MessagesAbout("slow"), "done").is_object());
}

TEST_F(BrowserPagesTest, ARowRemovedInTheWindowEndsItsPageWithAnErrorInWords) {
    GalleryWindow& gallery = ListeningWindow();
    Browser().Send(Page("kept", ThreePicturesPage(), false));
    ASSERT_EQ(WaitForEnd("kept").value("type", ""), "waiting");
    // The same item under another address is taken off by the window, in words of its own.
    Browser().Send(
        Page("twice", ThreePicturesPage(), false, "https://item.taobao.com/item.htm?id=605258110430&spm=a"));
    const Json twice = WaitForEnd("twice");
    ASSERT_EQ(twice.value("type", ""), "error") << twice.dump();
    EXPECT_NE(twice["message"].get<std::string>().find("in the list already"), std::string::npos)
        << twice.dump();
    ASSERT_EQ(gallery.Pages()->Count(), 1);

    gallery.RemovePage(gallery.Pages()->Selected());
    const Json removed = WaitForType("kept", "error");
    ASSERT_TRUE(removed.is_object()) << Json(Browser().Messages()).dump();
    EXPECT_EQ(removed["message"], "The page was removed in the window.");
    EXPECT_EQ(gallery.Pages()->Count(), 0);
}

TEST_F(BrowserPagesTest, BadMessagesOnTheWindowsSocketAreAnsweredInWordsAndChangeNothing) {
    GalleryWindow& gallery = ListeningWindow();
    // Straight to the window's socket: it checks what any program of this user may send.
    WindowLink link;
    ASSERT_TRUE(link.Connect(SocketPath().string()));
    Json ftp = Page("p1", ThreePicturesPage(), true, "file:///etc/passwd");
    const std::vector<std::string> bad{ftp.dump(), "{\"type\":\"page\",\"version\":1,\"id\":\"p2\"", "[]",
                                       Json{{"type", "page"}, {"version", 3}, {"id", "p3"}}.dump()};
    for (const std::string& message : bad)
        ASSERT_TRUE(link.Send(FrameMessage(message, FrameOrder::Little)));
    FrameReader answers(FrameOrder::Little, 1 << 20);
    std::vector<Json> errors;
    (void)QTest::qWaitFor(
        [&] {
            char piece[4096];
            pollfd ready{link.Descriptor(), POLLIN, 0};
            while (::poll(&ready, 1, 0) > 0) {
                const std::size_t got = link.Receive(piece, sizeof piece);
                if (got == 0)
                    break;
                answers.Add({reinterpret_cast<const std::uint8_t*>(piece), got});
            }
            while (std::optional<Frame> frame = answers.Next())
                errors.push_back(Json::parse(frame->bytes));
            return errors.size() >= bad.size();
        },
        kPatienceMs);
    ASSERT_EQ(errors.size(), bad.size());
    EXPECT_EQ(errors[0]["id"], "p1");
    EXPECT_NE(errors[0]["message"].get<std::string>().find("http or https"), std::string::npos);
    EXPECT_EQ(errors[1]["id"], nullptr);
    EXPECT_EQ(errors[3]["id"], "p3");
    for (const Json& error : errors)
        EXPECT_EQ(error["type"], "error") << error.dump();
    EXPECT_EQ(gallery.Pages()->Count(), 0);
    EXPECT_TRUE(fs::is_empty(saveFolder.Path()));
}

TEST_F(BrowserPagesTest, AStaleSocketIsReplacedButALiveOneIsLeftToItsWindow) {
    fs::create_directories(SocketPath().parent_path());
    fs::permissions(SocketPath().parent_path(), fs::perms::owner_all);
    {
        // A socket file that no one listens on any more, as a window that crashed leaves.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", SocketPath().c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    BrowserServer stale([](BrowserConnection&, BrowserMessage) {}, nullptr);
    QSignalSpy staleSettled(&stale, &BrowserServer::Settled);
    stale.Listen(QString::fromStdString(SocketPath().string()));
    ASSERT_TRUE(staleSettled.count() > 0 || staleSettled.wait(kPatienceMs));
    EXPECT_TRUE(staleSettled.front().front().toBool());

    // A second window meets the first one's socket alive and listens nowhere.
    BrowserServer second([](BrowserConnection&, BrowserMessage) {}, nullptr);
    QSignalSpy secondSettled(&second, &BrowserServer::Settled);
    second.Listen(QString::fromStdString(SocketPath().string()));
    ASSERT_TRUE(secondSettled.count() > 0 || secondSettled.wait(kPatienceMs));
    EXPECT_FALSE(secondSettled.front().front().toBool());
    EXPECT_NE(secondSettled.front().at(1).toString().toStdString().find("Another"), std::string::npos);
    EXPECT_TRUE(stale.Listening());
    WindowLink link;
    EXPECT_TRUE(link.Connect(SocketPath().string()));
}

}  // namespace
}  // namespace fotomanta::test
