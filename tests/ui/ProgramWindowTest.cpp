// The real program under an X server of the test's own: it maps its window as designed and
// ends with 0, saying nothing, when a window manager's close button asks it to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "PrivateXServer.h"
#include "support/ChildProcess.h"
#include "support/FolderFiles.h"
#include "support/TempDir.h"

namespace fotomanta::test {
namespace {

// Generous bounds for a program that normally takes well under a second, also under sanitizers.
constexpr auto kShowPatience = std::chrono::seconds(60);
constexpr auto kEndPatience = std::chrono::seconds(30);

// The test's environment for the program, pointed at `server`: the window goes to X, and Qt
// gets a runtime folder of its own in `dir` instead of remarking on a missing one. Under the
// leak checker, the D-Bus library's one allocation that it keeps until the process ends is not
// counted; the program's own memory still is.
std::vector<std::string> ProgramEnvironment(const PrivateXServer& server, const std::filesystem::path& dir) {
    const std::filesystem::path runtime = dir / "runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const std::filesystem::path suppressions = dir / "leaks.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    std::string leakOptions = "print_suppressions=0:suppressions=" + suppressions.string();

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        if (name == "LSAN_OPTIONS")
            leakOptions = variable.substr(name.size() + 1) + ":" + leakOptions;
        else if (!name.starts_with("QT_") && name != "DISPLAY" && name != "XAUTHORITY" &&
                 name != "WAYLAND_DISPLAY" && name != "XDG_RUNTIME_DIR")
            environment.push_back(variable);
    }
    for (const std::string& variable : server.ClientEnvironment())
        environment.push_back(variable);
    environment.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    environment.push_back("QT_QPA_PLATFORM=xcb");
    environment.push_back("LSAN_OPTIONS=" + leakOptions);
    return environment;
}

TEST(ProgramWindowTest, ItShowsItsWindowAndTheCloseButtonEndsItWithZeroSilently) {
    const std::optional<std::string> xvfb = PrivateXServer::FindXvfb();
    if (!xvfb)
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the program's own window is not tested";
    PrivateXServer server(*xvfb);
    ASSERT_EQ(server.Failure(), "");

    TempDir dir;
    ChildProcess::Options options;
    options.environment = ProgramEnvironment(server, dir.Path());
    options.errors = dir.Path() / "stderr";
    ChildProcess program({FOTOMANTA_PROGRAM}, options);

    const std::optional<xcb_window_t> window =
        server.WaitForMappedWindow("Fotomanta3.1", kShowPatience, [&] { return program.Running(); });
    ASSERT_TRUE(window) << "no window \"Fotomanta3.1\" was mapped; the program said: "
                        << ReadFile(dir.Path() / "stderr");

    // With no window manager to frame it, the window stands where it asked to be.
    EXPECT_EQ(server.WindowGeometry(*window), (PrivateXServer::Geometry{192, 114, 720, 448}));
    EXPECT_EQ(server.Property(*window, "WM_CLASS"), std::string("fotomanta\0fotomanta\0", 20))
        << "the instance and the class, both the title taken from the executable's name";
    EXPECT_EQ(server.Property(*window, "WM_NAME"), "Fotomanta3.1");
    EXPECT_FALSE(server.Property(*window, "_NET_WM_ICON").empty()) << "the program's icon for the task bar";
    // A fixed frame: the smallest and the largest size the window manager may give are the same.
    const std::string hints = server.Property(*window, "WM_NORMAL_HINTS");
    ASSERT_GE(hints.size(), 9 * sizeof(std::uint32_t));
    std::uint32_t sizes[9];
    std::memcpy(sizes, hints.data(), sizeof sizes);
    EXPECT_EQ((std::vector<std::uint32_t>(sizes + 5, sizes + 9)),
              (std::vector<std::uint32_t>{720, 448, 720, 448}));
    const std::vector<std::string> protocols = server.AtomNames(*window, "WM_PROTOCOLS");
    ASSERT_NE(std::find(protocols.begin(), protocols.end(), "WM_DELETE_WINDOW"), protocols.end());

    server.SendDeleteWindow(*window);
    const std::optional<int> status = program.WaitForExit(kEndPatience);
    ASSERT_TRUE(status) << "the program did not end after its window was closed";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(ReadFile(dir.Path() / "stderr"), "");
}

}  // namespace
}  // namespace fotomanta::test
