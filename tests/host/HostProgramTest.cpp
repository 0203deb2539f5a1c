// fotomanta-host as the browser starts it, with pipes, against a window of the test's own on the
// socket: bad messages answered in words with nothing passed on, pages passed on as they came,
// the window's answers passed back (none over 1 MiB), and the port's end ending the host at once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "host/MessageFrames.h"
#include "support/FakeBrowser.h"
#include "support/TempDir.h"

namespace fotomanta::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Chromium starts a host with the calling extension's origin as its first argument.
const char* const kChromiumArgument = "chrome-extension://ecijmegjihemgnecdimnddnclfkgnipd/";

// The tests tell answers apart by `id`, so pages sent in one test need different ones.
Json Page(const std::string& id, const std::string& html = "<html>item</html>") {
    return {{"type", "page"},    {"version", 1},
            {"id", id},          {"url", "https://item.taobao.com/item.htm?id=9"},
            {"title", "宝贝"},   {"html", html},
            {"saveAtOnce", true}};
}

// A gallery window as the host meets it: listens on the socket, gathers the framed messages of
// the one connection it takes, and answers with the messages the test gives.
class SocketWindow {
public:
    // When this returns the socket is already listening, so a host started afterwards can connect
    // even if the thread has not reached accept4 yet. The path has to fit sun_path, 108 bytes on
    // Linux with its closing zero.
    explicit SocketWindow(const fs::path& path) {
        fs::create_directories(path.parent_path());
        // Leaves the folder to its owner alone, mode 0700.
        fs::permissions(path.parent_path(), fs::perms::owner_all);
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 4);
        // Started last, since Serve uses the listener at once.
        m_thread = std::thread([this] { Serve(); });
    }
    // Each shutdown wakes a call the thread may be blocked in: the first accept4, if no host ever
    // came, the second recv. The listener is closed only after the join, so the thread never works
    // on a closed descriptor.
    ~SocketWindow() {
        ::shutdown(m_listener, SHUT_RDWR);
        CloseConnection();
        m_thread.join();
        ::close(m_listener);
    }

    // Sends `message` framed little-endian on the connection.
    void Send(const std::string& message) {
        // To be called after WaitForReceived: until Serve has taken the connection there is none
        // to send on, and the result of the send is not looked at. MSG_NOSIGNAL keeps a host that
        // has gone from ending the test with SIGPIPE.
        const std::string framed = FrameMessage(message, FrameOrder::Little);
        ::send(m_connection.load(), framed.data(), framed.size(), MSG_NOSIGNAL);
    }
    // Ends the connection, as a window that closes.
    void CloseConnection() {
        // The exchange lets only one call act, so the destructor does nothing after a test that
        // closed the connection itself. The descriptor is shut down, not closed: that ends the
        // recv in Serve, which closes it.
        const int fd = m_connection.exchange(-1);
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    }
    int Connections() const { return m_connections.load(); }
    std::vector<std::string> Received() const {
        // Returns a copy, because the thread may add a message while the caller is still reading.
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    // Waits until `count` messages have come; false after 30 s.
    bool WaitForReceived(std::size_t count) const {
        // 3000 rounds of 10 ms make the 30 s. The count is asked once more at the end, so a
        // message that came during the last sleep is not missed.
        for (int i = 0; i < 3000 && Received().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Received().size() >= count;
    }

private:
    void Serve() {
        // Called once, so a single host is served and Connections() is 0 or 1.
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        ++m_connections;
        m_connection = fd;
        // Twice the 64 MiB the host allows a page, so this reader's limit is not the one a test
        // meets.
        FrameReader frames(FrameOrder::Little, std::size_t{128} << 20);
        char piece[65536];
        for (;;) {
            const ssize_t got = ::recv(fd, piece, sizeof piece, 0);
            // Zero when the host has gone or CloseConnection was called, negative on an error;
            // both end the thread.
            if (got <= 0)
                break;
            frames.Add({reinterpret_cast<const std::uint8_t*>(piece), static_cast<std::size_t>(got)});
            // A piece may hold part of a frame or several frames. The reader keeps an unfinished
            // one for the next round, and this loop takes out all that are whole: a page of 3 MiB
            // needs at least 48 pieces of 64 KiB.
            while (std::optional<Frame> frame = frames.Next()) {
                std::lock_guard lock(m_mutex);
                m_received.push_back(frame->bytes);
            }
        }
        ::close(fd);
    }

    int m_listener = -1;
    std::atomic<int> m_connection{-1};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_received;
    std::thread m_thread;
};

class HostProgramTest : public ::testing::Test {
protected:
    // The runtime folder and the home both lie in the test's temporary folder, so the host meets
    // this test's socket and not that of a window the user has open.
    std::vector<std::string> Environment(const std::string& path = "/usr/bin:/bin") const {
        return {"XDG_RUNTIME_DIR=" + runtime.Path().string(), "HOME=" + runtime.Path().string(),
                "PATH=" + path};
    }
    std::unique_ptr<FakeBrowser> StartHost(std::vector<std::string> arguments = {kChromiumArgument}) const {
        return std::make_unique<FakeBrowser>(FOTOMANTA_HOST, std::move(arguments), Environment());
    }
    // Has to be the place where the host looks below XDG_RUNTIME_DIR; SocketWindow listens here.
    fs::path SocketPath() const { return runtime.Path() / "fotomanta" / "gallery"; }

    TempDir runtime;
};

// No window listens here, so the answer can only be the host's own. Chromium passes the
// extension's origin, Firefox the manifest's path and the add-on's id, and both ways must be
// accepted.
TEST_F(HostProgramTest, HelloIsAnsweredByTheHostWithItsVersionForEitherBrowsersArguments) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{kChromiumArgument},
          std::vector<std::string>{"/usr/lib/mozilla/native-messaging-hosts/org.fotomanta.gallery.json",
                                   "fotomanta@fotomanta.org"}}) {
        SCOPED_TRACE(arguments.front());
        std::unique_ptr<FakeBrowser> browser = StartHost(arguments);
        browser->Send(Json{{"type", "hello"}, {"version", 1}});
        ASSERT_TRUE(browser->WaitFor([](const auto& messages) { return !messages.empty(); }));
        EXPECT_EQ(browser->Messages().front(),
                  (Json{{"type", "hello"}, {"version", 1}, {"host", FOTOMANTA_TEST_VERSION}}));
    }
}

TEST_F(HostProgramTest, StartedByHandItSaysWhatItIsAndWritesNoFrame) {
    FakeBrowser browser(FOTOMANTA_HOST, {}, Environment());
    const std::optional<int> status = browser.WaitForExit(std::chrono::seconds(30));
    ASSERT_TRUE(status);
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    // Only once the output has ended is it certain that no frame is still to come.
    EXPECT_TRUE(browser.WaitForOutputEnd());
    EXPECT_TRUE(browser.Messages().empty());
}

// A window does listen, so that its count of connections can show that the host never turned to
// it.
TEST_F(HostProgramTest, BadMessagesAreAnsweredInWordsAndNothingReachesTheWindow) {
    SocketWindow window(SocketPath());
    std::unique_ptr<FakeBrowser> browser = StartHost();
    Json ftp = Page("p1");
    ftp["url"] = "ftp://item.taobao.com/";
    Json version = Page("p2");
    version["version"] = 2;
    browser->Send(ftp);
    browser->Send(version);
    // Sent as bytes, because dumping a Json with ill-formed UTF-8 throws. The byte FF occurs
    // nowhere in UTF-8, and as the message cannot be read, its answer has no id.
    browser->Send(std::string("{\"type\":\"page\",\"title\":\"\xff\"}"));
    browser->Send(Json{{"type", "open"}, {"version", 1}});
    // A frame that claims more than 64 MiB is skipped whole; only its length was read.
    const std::uint32_t tooLong = (64u << 20) + 1;
    browser->SendRaw(std::string(reinterpret_cast<const char*>(&tooLong), 4));
    ASSERT_TRUE(browser->WaitFor([](const auto& messages) { return messages.size() >= 5; }));
    const std::vector<Json> messages = browser->Messages();
    const std::vector<std::pair<Json, std::string>> expected{{"p1", "http or https"},
                                                             {"p2", "another version"},
                                                             {nullptr, "UTF-8"},
                                                             {nullptr, "\"open\""},
                                                             {nullptr, "64 MiB"}};
    // The answers must come in the order of the messages, since three of the five have no id to
    // tell them by.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i]["type"], "error");
        EXPECT_EQ(messages[i]["id"], expected[i].first);
        EXPECT_NE(messages[i]["message"].get<std::string>().find(expected[i].second), std::string::npos)
            << messages[i].dump();
    }
    // Asked after all five answers, when the host has dealt with every message.
    EXPECT_EQ(window.Connections(), 0);
}

TEST_F(HostProgramTest, APageGoesToTheWindowAsItCameAndTheWindowsAnswersComeBackInOrder) {
    SocketWindow window(SocketPath());
    std::unique_ptr<FakeBrowser> browser = StartHost();
    // Over the 1 MiB a message to the browser may hold: the limit is the other way's.
    const Json page = Page("big", "<html>" + std::string(3 << 20, 'x') + "</html>");
    browser->Send(page);
    // Also makes sure that the window has its connection before it sends.
    ASSERT_TRUE(window.WaitForReceived(1));
    EXPECT_EQ(Json::parse(window.Received().front()), page);
    window.Send(Json{{"type", "accepted"}, {"version", 1}, {"id", "big"}}.dump());
    // One byte over 1 MiB would drop Chromium's connection: it is not passed on.
    window.Send(
        Json{{"type", "progress"}, {"version", 1}, {"id", "big"}, {"pad", std::string(1 << 20, 'p')}}.dump());
    // Sent after the message that is too long, so its arrival shows that the host dropped that one
    // and went on.
    window.Send(
        Json{{"type", "done"}, {"version", 1}, {"id", "big"}, {"saved", 3}, {"failed", 0}, {"folder", "/f"}}
            .dump());
    ASSERT_TRUE(browser->WaitForType("big", "done"));
    const std::vector<Json> messages = browser->Messages();
    // Messages keep their order, so with "done" here, the long one would have come before it: two
    // means it was left out.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["type"], "accepted");
    EXPECT_EQ(messages[1]["saved"], 3);
}

// One page is finished and one is not when the window goes, so the host has to know which pages
// still wait for an answer.
TEST_F(HostProgramTest, TheWindowClosingBeforeAPageIsDoneIsToldAsAnError) {
    SocketWindow window(SocketPath());
    std::unique_ptr<FakeBrowser> browser = StartHost();
    browser->Send(Page("open"));
    browser->Send(Page("finished"));
    ASSERT_TRUE(window.WaitForReceived(2));
    window.Send(Json{
        {"type", "done"}, {"version", 1}, {"id", "finished"}, {"saved", 1}, {"failed", 0}, {"folder", "/f"}}
                    .dump());
    // The window may close only once the host has passed this on; otherwise "finished" might still
    // count as open.
    ASSERT_TRUE(browser->WaitForType("finished", "done"));
    window.CloseConnection();
    const std::optional<Json> error = browser->WaitForType("open", "error");
    ASSERT_TRUE(error);
    EXPECT_NE((*error)["message"].get<std::string>().find("window was closed"), std::string::npos);
    // FirstOfType gives something other than an object where no message of the type is found.
    EXPECT_FALSE(FirstOfType(browser->MessagesAbout("finished"), "error").is_object());
}

// The page is still unanswered when the input ends, so a host that waited for the window would run
// past the 10 s.
TEST_F(HostProgramTest, ThePortClosingEndsTheHostAtOnceWhileTheWindowStillWorks) {
    SocketWindow window(SocketPath());
    std::unique_ptr<FakeBrowser> browser = StartHost();
    browser->Send(Page("p"));
    ASSERT_TRUE(window.WaitForReceived(1));
    // The window never answers; the host must not wait for it.
    browser->CloseInput();
    const std::optional<int> status = browser->WaitForExit(std::chrono::seconds(10));
    ASSERT_TRUE(status) << "the host went on after stdin ended";
    // Asked apart from the code: a host killed by a signal has not exited by itself.
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(HostProgramTest, NoWindowProgramToStartIsToldInWords) {
    // The host alone in a folder, with a PATH that holds no fotomanta-gallery.
    const TempDir alone;
    // The copy has no window program beside it, and the PATH below names this same folder, so
    // neither place offers one. With no socket listening, the host would have to start it.
    fs::copy_file(FOTOMANTA_HOST, alone.Path() / "fotomanta-host");
    FakeBrowser browser((alone.Path() / "fotomanta-host").string(), {kChromiumArgument},
                        Environment(alone.Path().string()));
    browser.Send(Page("p"));
    const std::optional<Json> error = browser.WaitForType("p", "error");
    ASSERT_TRUE(error);
    EXPECT_NE((*error)["message"].get<std::string>().find("not installed"), std::string::npos)
        << error->dump();
}

TEST_F(HostProgramTest, ASocketFolderOfAnotherKindIsToldInWords) {
    // A file where the socket folder should be: the host does not follow it anywhere.
    std::ofstream(runtime.Path() / "fotomanta") << "x";
    // Started after the file is in place, so the host finds it at its first look for the folder.
    std::unique_ptr<FakeBrowser> browser = StartHost();
    browser->Send(Page("p"));
    const std::optional<Json> error = browser->WaitForType("p", "error");
    ASSERT_TRUE(error);
    EXPECT_NE((*error)["message"].get<std::string>().find("is not a folder"), std::string::npos)
        << error->dump();
}

}  // namespace
}  // namespace fotomanta::test
