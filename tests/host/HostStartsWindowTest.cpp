// No window runs: the host starts the real fotomanta-gallery (offscreen), detached, hands it the
// page, which is saved at once, and the window outlives the host once the port closes. Two hosts
// started at once find one window; a window the host started ends when another has the socket.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "support/ChildProcess.h"
#include "support/FakeBrowser.h"
#include "support/FileSite.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/TempDir.h"

namespace fotomanta::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The pid of the process that listens at `path`, by the peer credentials of a connection to it;
// 0 when none listens.
pid_t ListenerOf(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    pid_t pid = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        ucred credentials{};
        socklen_t size = sizeof credentials;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0)
            pid = credentials.pid;
    }
    ::close(fd);
    return pid;
}

// The gallery windows that run with `runtime` as their XDG_RUNTIME_DIR: this user's processes
// of fotomanta-gallery whose environment names it. An ended window is not one.
std::set<pid_t> WindowsOf(const fs::path& runtime) {
    const std::string gallery = fs::path(FOTOMANTA_BINARY_DIR) / "bin" / "fotomanta-gallery";
    const std::string setting = "XDG_RUNTIME_DIR=" + runtime.string();
    std::set<pid_t> windows;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (fs::read_symlink(entry.path() / "exe", error) != gallery)
            continue;
        std::ifstream file(entry.path() / "environ", std::ios::binary);
        const std::string environment{std::istreambuf_iterator<char>(file), {}};
        if (environment.find(std::string(1, '\0') + setting + '\0') != std::string::npos ||
            environment.starts_with(setting + '\0'))
            windows.insert(std::stoi(name));
    }
    return windows;
}

// Waits (at most 20 s) until `done` holds.
bool WaitUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Ends `windows`, whose hosts have ended, and waits (bounded) until they are gone.
void EndWindows(const std::set<pid_t>& windows) {
    for (const pid_t window : windows)
        ::kill(window, SIGTERM);
    for (const pid_t window : windows)
        for (int i = 0; i < 1000 && ::kill(window, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(HostStartsWindowTest, AWindowIsStartedSavesThePageAndOutlivesTheHost) {
    const std::map<std::string, std::string> pictures{{"/1.jpg", PictureBytes("jpg", 3000, 1)},
                                                      {"/2.png", PictureBytes("png", 2000, 2)}};
    FileSite site(pictures);
    const TempDir home;
    const TempDir runtime;
    const fs::path socket = runtime.Path() / "fotomanta" / "gallery";
    FakeBrowser browser(
        FOTOMANTA_HOST, {"chrome-extension://ecijmegjihemgnecdimnddnclfkgnipd/"},
        {"HOME=" + home.Path().string(), "XDG_CONFIG_HOME=" + (home.Path() / ".config").string(),
         "XDG_RUNTIME_DIR=" + runtime.Path().string(), "QT_QPA_PLATFORM=offscreen", "PATH=/usr/bin:/bin"});
    browser.Send(Json{{"type", "page"},
                      {"version", 1},
                      {"id", "tab-1"},
                      {"url", "https://item.taobao.com/item.htm?id=42"},
                      {"title", "宝贝"},
                      {"html", GalleryPage({site.Url("/1.jpg"), site.Url("/2.png")})},
                      {"saveAtOnce", true}});
    const std::optional<Json> done = browser.WaitForType("tab-1", "done");
    const pid_t window = ListenerOf(socket);
    ASSERT_TRUE(done) << Json(browser.Messages()).dump();
    EXPECT_EQ(FirstOfType(browser.MessagesAbout("tab-1"), "accepted").value("id", ""), "tab-1");
    EXPECT_EQ((*done)["saved"], 2);
    const fs::path folder = (*done)["folder"].get<std::string>();
    EXPECT_EQ(folder.parent_path(), home.Path());
    EXPECT_EQ(FilesIn(folder), (Files{{"1.jpg", pictures.at("/1.jpg")}, {"2.png", pictures.at("/2.png")}}));

    // The port closes: the host ends, the window it started goes on.
    browser.CloseInput();
    ASSERT_TRUE(browser.WaitForExit(std::chrono::seconds(10)));
    ASSERT_GT(window, 0);
    EXPECT_EQ(ListenerOf(socket), window);
    EXPECT_NE(window, ::getpid());
    EndWindows({window});
}

TEST(HostStartsWindowTest, TwoHostsClickedAtOnceFindOneWindowForBothPages) {
    const std::map<std::string, std::string> pictures{{"/1.jpg", PictureBytes("jpg", 3000, 1)}};
    FileSite site(pictures);
    const std::string page = GalleryPage({site.Url("/1.jpg")});
    // The hosts race to start the window: a few rounds, each with no window at first.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const TempDir home;
        const TempDir runtime;
        const std::vector<std::string> environment{
            "HOME=" + home.Path().string(), "XDG_CONFIG_HOME=" + (home.Path() / ".config").string(),
            "XDG_RUNTIME_DIR=" + runtime.Path().string(), "QT_QPA_PLATFORM=offscreen", "PATH=/usr/bin:/bin"};
        const std::vector<std::string> chromium{"chrome-extension://ecijmegjihemgnecdimnddnclfkgnipd/"};
        FakeBrowser first(FOTOMANTA_HOST, chromium, environment);
        FakeBrowser second(FOTOMANTA_HOST, chromium, environment);
        const std::vector<std::pair<FakeBrowser*, std::string>> tabs{{&first, "tab-1"}, {&second, "tab-2"}};
        for (const auto& [browser, id] : tabs)
            browser->Send(Json{{"type", "page"},
                               {"version", 1},
                               {"id", id},
                               {"url", "https://item.taobao.com/item.htm?id=4" + id.substr(4)},
                               {"title", "宝贝"},
                               {"html", page},
                               {"saveAtOnce", false}});
        for (const auto& [browser, id] : tabs)
            EXPECT_TRUE(browser->WaitForType(id, "waiting").has_value())
                << id << ": " << Json(browser->Messages()).dump();
        const pid_t window = ListenerOf(runtime.Path() / "fotomanta" / "gallery");
        ASSERT_GT(window, 0);
        // A second window, should one have been started, has no business left and ends.
        EXPECT_TRUE(WaitUntil([&] { return WindowsOf(runtime.Path()) == std::set<pid_t>{window}; }));
        const std::set<pid_t> windows = WindowsOf(runtime.Path());
        // The hosts end first: a window ended while its host runs stays until the host reaps it.
        for (const auto& [browser, id] : tabs) {
            browser->CloseInput();
            EXPECT_TRUE(browser->WaitForExit(std::chrono::seconds(10))) << id;
        }
        EndWindows(windows);
        ASSERT_EQ(windows, std::set<pid_t>{window});
    }
}

TEST(HostStartsWindowTest, AWindowTheHostStartedEndsWhenAnotherWindowHasTheSocket) {
    const TempDir home;
    const TempDir runtime;
    const fs::path socket = runtime.Path() / "fotomanta" / "gallery";
    fs::create_directories(socket.parent_path());
    fs::permissions(socket.parent_path(), fs::perms::owner_all);
    // A live window, as far as the socket tells: something listens and answers there.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    ChildProcess::Options options;
    options.environment = {
        "HOME=" + home.Path().string(), "XDG_CONFIG_HOME=" + (home.Path() / ".config").string(),
        "XDG_RUNTIME_DIR=" + runtime.Path().string(), "QT_QPA_PLATFORM=offscreen", "PATH=/usr/bin:/bin"};
    ChildProcess window(
        {(fs::path(FOTOMANTA_BINARY_DIR) / "bin" / "fotomanta-gallery").string(), "--started-by-host"},
        options);
    const std::optional<int> status = window.WaitForExit(std::chrono::seconds(20));
    ::close(listener);
    ASSERT_TRUE(status) << "the window stayed, silent, beside the live one";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
}  // namespace fotomanta::test
