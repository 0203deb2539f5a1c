// The built fotomanta-gallery under an X server of the test's own: it maps its window, opens the
// saved page named on its command line, saves the pictures when Download is pressed (Alt+D,
// typed through the X server), and ends with 0 when a window manager's close button asks it to.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "PrivateXServer.h"
#include "TestPictures.h"
#include "support/ChildProcess.h"
#include "support/FolderFiles.h"
#include "support/LoopbackNginx.h"
#include "support/TempDir.h"

namespace fotomanta::test {
namespace {

namespace fs = std::filesystem;

constexpr auto kShowPatience = std::chrono::seconds(60);
constexpr auto kEndPatience = std::chrono::seconds(30);

// The program's environment: the private X server, a home, settings and runtime folder of the
// test's own, English; under the leak checker the D-Bus library's one kept allocation is let be.
std::vector<std::string> ProgramEnvironment(const PrivateXServer& server, const fs::path& dir) {
    const fs::path runtime = dir / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const fs::path suppressions = dir / "leaks.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    std::string leakOptions = "print_suppressions=0:suppressions=" + suppressions.string();
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        if (name == "LSAN_OPTIONS")
            leakOptions = variable.substr(name.size() + 1) + ":" + leakOptions;
        else if (!name.starts_with("QT_") && !name.starts_with("LC_") && !name.starts_with("XDG_") &&
                 name != "DISPLAY" && name != "XAUTHORITY" && name != "WAYLAND_DISPLAY" && name != "HOME" &&
                 name != "LANG" && name != "LANGUAGE")
            environment.push_back(variable);
    }
    for (const std::string& variable : server.ClientEnvironment())
        environment.push_back(variable);
    environment.push_back("HOME=" + (dir / "home").string());
    environment.push_back("XDG_CONFIG_HOME=" + (dir / "config").string());
    environment.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    environment.push_back("QT_QPA_PLATFORM=xcb");
    environment.push_back("LANG=C.UTF-8");
    environment.push_back("LSAN_OPTIONS=" + leakOptions);
    return environment;
}

// Runs xdotool against the server; false when it could not be run or failed.
bool XdoTool(const PrivateXServer& server, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "/usr/bin/xdotool");
    ChildProcess::Options options;
    options.environment = server.ClientEnvironment();
    ChildProcess tool(arguments, options);
    const std::optional<int> status = tool.WaitForExit(std::chrono::seconds(30));
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// The one folder inside `folder` once it holds `count` files, waiting up to `patience` for the
// file system to say that something was made or written there.
std::optional<fs::path> WaitForRunFolder(const fs::path& folder, std::size_t count,
                                         std::chrono::milliseconds patience) {
    const int watcher = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    std::set<fs::path> watched;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::optional<fs::path> found;
    for (;;) {
        const std::vector<fs::path> folders = {folder};
        for (const fs::path& each : folders) {
            if (watched.insert(each).second)
                ::inotify_add_watch(watcher, each.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO);
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!entry.is_directory())
                continue;
            if (watched.insert(entry.path()).second)
                ::inotify_add_watch(watcher, entry.path().c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO);
            if (FilesIn(entry.path()).size() == count)
                found = entry.path();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (found || left.count() <= 0)
            break;
        pollfd ready{watcher, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) > 0) {
            char events[4096];
            while (::read(watcher, events, sizeof events) > 0) {
            }
        }
    }
    ::close(watcher);
    return found;
}

// The program's world: a private X server, nginx on 127.0.0.1 for the pictures, and a folder of
// the test's own whose settings save into `saveFolder`. Skipped where Xvfb, xdotool or nginx is
// not installed.
class GalleryProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::optional<std::string> xvfb = PrivateXServer::FindXvfb();
        if (!xvfb)
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        if (!fs::exists("/usr/bin/xdotool") || !fs::exists(LoopbackNginx::kProgram))
            GTEST_SKIP() << "xdotool or nginx is not installed";
        m_server = std::make_unique<PrivateXServer>(*xvfb);
        ASSERT_EQ(m_server->Failure(), "");
        m_nginx = std::make_unique<LoopbackNginx>();
        ASSERT_TRUE(m_nginx->Ready()) << m_nginx->ErrorLog();
        fs::create_directories(saveFolder);
        fs::create_directories(dir.Path() / "home");
        fs::create_directories(dir.Path() / "config" / "Fotomanta");
        std::ofstream(Settings()) << "[run]\nsaveFolder=" << saveFolder.string() << "\n";
    }

    // Serves `bytes` as `name` and gives its address.
    std::string Serve(const std::string& name, const std::string& bytes) {
        std::ofstream(m_nginx->Root() / name, std::ios::binary) << bytes;
        return m_nginx->HttpUrl("/" + name);
    }
    fs::path Settings() const { return dir.Path() / "config" / "Fotomanta" / "fotomanta-gallery.conf"; }
    std::string Errors() const { return ReadFile(dir.Path() / "stderr"); }

    // Starts the program with `arguments` and gives its window once mapped, with the focus that
    // no window manager gives it here.
    std::optional<xcb_window_t> Start(std::vector<std::string> arguments) {
        ChildProcess::Options options;
        options.environment = ProgramEnvironment(*m_server, dir.Path());
        options.errors = dir.Path() / "stderr";
        arguments.insert(arguments.begin(), FOTOMANTA_GALLERY);
        m_program = std::make_unique<ChildProcess>(std::move(arguments), options);
        const std::optional<xcb_window_t> window = m_server->WaitForMappedWindow(
            "Fotomanta Gallery", kShowPatience, [&] { return m_program->Running(); });
        if (window && !XdoTool(*m_server, {"windowfocus", "--sync", std::to_string(*window)}))
            return std::nullopt;
        return window;
    }

    // Closes `window` as a window manager's close button does; success when the program then ends
    // with 0 and has written nothing to its standard error.
    ::testing::AssertionResult EndsWithZeroOnClose(xcb_window_t window) {
        m_server->SendDeleteWindow(window);
        const std::optional<int> status = m_program->WaitForExit(kEndPatience);
        if (!status)
            return ::testing::AssertionFailure() << "the program did not end after its window was closed";
        if (!WIFEXITED(*status))
            return ::testing::AssertionFailure() << "ended by signal " << WTERMSIG(*status);
        if (WEXITSTATUS(*status) != 0)
            return ::testing::AssertionFailure() << "ended with " << WEXITSTATUS(*status);
        if (const std::string errors = Errors(); !errors.empty())
            return ::testing::AssertionFailure() << "it said: " << errors;
        return ::testing::AssertionSuccess();
    }

    TempDir dir;
    const fs::path saveFolder = dir.Path() / "save";
    std::unique_ptr<PrivateXServer> m_server;
    std::unique_ptr<LoopbackNginx> m_nginx;
    std::unique_ptr<ChildProcess> m_program;
};

TEST_F(GalleryProgramTest, ItOpensThePageOfItsCommandLineSavesItsPicturesAndEndsWithZeroOnClose) {
    const std::string first = PictureBytes("JPEG", 900, 700, Qt::red);
    const std::string second = PictureBytes("PNG", 300, 200, Qt::blue);
    const fs::path page = dir.Path() / "item.html";
    std::ofstream(page) << "<html><script>var g_config = { auctionImages : [\"" << Serve("1.jpg", first)
                        << "\",\"" << Serve("2.png", second) << "\"] };</script></html>\n";

    // Without a window manager nobody gives the window the focus: the test does.
    const std::optional<xcb_window_t> window = Start({page.string()});
    ASSERT_TRUE(window) << "no window \"Fotomanta Gallery\" was mapped and focused; the program said: "
                        << Errors();
    EXPECT_EQ(m_server->Property(*window, "WM_CLASS"),
              std::string("fotomanta-gallery\0fotomanta-gallery\0", 36));
    EXPECT_FALSE(m_server->Property(*window, "_NET_WM_ICON").empty());

    // Download answers once the page has been read, so Alt+D is typed until a run folder fills.
    std::optional<fs::path> runFolder;
    for (int attempt = 0; attempt < 60 && !runFolder && m_program->Running(); ++attempt) {
        ASSERT_TRUE(XdoTool(*m_server, {"key", "alt+d"}));
        runFolder = WaitForRunFolder(saveFolder, 2, std::chrono::seconds(1));
    }
    ASSERT_TRUE(runFolder) << Errors();
    EXPECT_EQ(std::distance(fs::directory_iterator(saveFolder), fs::directory_iterator()), 1);
    EXPECT_EQ(FilesIn(*runFolder), (Files{{"1.jpg", first}, {"2.png", second}}));

    EXPECT_TRUE(EndsWithZeroOnClose(*window));
    // It kept where it was and where it saved.
    const std::string settings = ReadFile(Settings());
    EXPECT_NE(settings.find("geometry="), std::string::npos) << settings;
}

// Every file inside `folder` and its folders, by its path inside it ("101 kettle/1.jpg").
Files TreeIn(const fs::path& folder) {
    Files files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file())
            files[fs::relative(it->path(), folder).string()] = ReadFile(it->path());
    }
    return files;
}

TEST_F(GalleryProgramTest, ItListsThePagesOfItsArgumentsAndSavesEachItemInAFolderOfItsOwn) {
    const std::string first = PictureBytes("JPEG", 900, 700, Qt::red);
    const std::string second = PictureBytes("PNG", 300, 200, Qt::blue);
    const std::string third = PictureBytes("JPEG", 400, 400, Qt::green);
    const fs::path kettle = dir.Path() / "kettle.html";
    std::ofstream(kettle)
        << "<html><head><title>kettle</title></head><script>var g_config = { itemId : '101', "
        << "auctionImages : [\"" << Serve("1.jpg", first) << "\",\"" << Serve("2.png", second)
        << "\"] };</script></html>\n";
    const fs::path lamp = dir.Path() / "lamp.html";
    std::ofstream(lamp) << "<html><head><title>lamp</title></head><script>var g_config = { itemId : '202', "
                        << "auctionImages : [\"" << Serve("3.jpg", third) << "\"] };</script></html>\n";
    const fs::path signIn = FOTOMANTA_SOURCE_DIR "/tests/fixtures/sign-in/taobao-sign-in.html";

    const std::optional<xcb_window_t> window = Start({kettle.string(), signIn.string(), lamp.string()});
    ASSERT_TRUE(window) << Errors();
    // Download answers once every page of the list has been read.
    const Files expected = {
        {"101 kettle/1.jpg", first}, {"101 kettle/2.png", second}, {"202 lamp/1.jpg", third}};
    std::optional<fs::path> runFolder;
    for (int attempt = 0; attempt < 120 && !runFolder && m_program->Running(); ++attempt) {
        ASSERT_TRUE(XdoTool(*m_server, {"key", "alt+d"}));
        for (int look = 0; look < 10 && !runFolder; ++look) {
            for (const auto& entry : fs::directory_iterator(saveFolder)) {
                if (TreeIn(entry.path()).size() == expected.size())
                    runFolder = entry.path();
            }
            if (!runFolder)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ASSERT_TRUE(runFolder) << Errors();
    EXPECT_EQ(std::distance(fs::directory_iterator(saveFolder), fs::directory_iterator()), 1)
        << "one run folder";
    EXPECT_EQ(TreeIn(*runFolder), expected);
    // Each picture was fetched once, for its preview; Download wrote what it had.
    std::map<std::string, int> fetched;
    for (const NginxLogEntry& entry : m_nginx->Log(3))
        ++fetched[entry.request];
    EXPECT_EQ(fetched.size(), 3U);
    for (const auto& [request, count] : fetched)
        EXPECT_EQ(count, 1) << request;

    EXPECT_TRUE(EndsWithZeroOnClose(*window));
}

}  // namespace
}  // namespace fotomanta::test
