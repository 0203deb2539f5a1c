// No window runs: the host starts the real fotomanta-gallery (offscreen), detached, hands it the
// page, which is saved at once, and the window outlives the host once the port closes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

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
    ::kill(window, SIGTERM);
    for (int i = 0; i < 1000 && ::kill(window, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace
}  // namespace fotomanta::test
