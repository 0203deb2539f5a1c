// The real program under an X server of the test's own: it maps its window as designed, whatever
// its command line says, keeps it on a scaled screen, shows a failure under its title, and ends
// with 0, saying nothing, when a window manager's close button asks it to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "PrivateXServer.h"
#include "ProgramUnderX.h"
#include "support/ChildProcess.h"
#include "support/FolderFiles.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"

namespace fotomanta::test {
namespace {

using Geometry = PrivateXServer::Geometry;

struct Start {
    const char* name;
    std::vector<std::string> arguments;
    std::string screen;
    std::vector<std::string> environment;
    // Where the window stands and how large it is, in the screen's pixels.
    Geometry window;
};

void PrintTo(const Start& start, std::ostream* out) {
    *out << start.name;
}

const Geometry kDesigned{192, 114, 720, 448};

// Qt takes these from a command line it is given; the program reads none, so none changes the
// window. The style sheet would rename the window if it were read.
const Start kStarts[] = {
    {"Plain", {}, "1280x800x24", {}, kDesigned},
    {"WindowTitle", {"-qwindowtitle", "Hijacked"}, "1280x800x24", {}, kDesigned},
    {"WindowGeometry", {"-qwindowgeometry", "300x200+5+5"}, "1280x800x24", {}, kDesigned},
    {"StyleSheet", {"-stylesheet", "@DIR@/style.qss"}, "1280x800x24", {}, kDesigned},
    {"Platform", {"-platform", "nosuch"}, "1280x800x24", {}, kDesigned},
    // The designed place where the window fits; moved just enough to lie on the screen where not.
    {"Scale1", {}, "1600x1000x24", {"QT_SCALE_FACTOR=1"}, kDesigned},
    {"Scale2", {}, "1600x1000x24", {"QT_SCALE_FACTOR=2"}, {1600 - 1440, 1000 - 896, 1440, 896}},
};

class ProgramWindowTest : public ::testing::TestWithParam<Start> {
protected:
    void SetUp() override {
        m_xvfb = PrivateXServer::FindXvfb();
        if (!m_xvfb)
            GTEST_SKIP()
                << "Xvfb is not installed (Debian package xvfb): the program's own window is not tested";
    }

    std::optional<std::string> m_xvfb;
};

TEST_P(ProgramWindowTest, TheWindowOpensAsDesignedAndItsCloseButtonEndsItWithZeroSilently) {
    const Start& start = GetParam();
    TempDir files;
    std::ofstream(files.Path() / "style.qss")
        << "* { qproperty-windowTitle: \"Styled\"; background: red; }\n";
    std::vector<std::string> arguments = start.arguments;
    for (std::string& argument : arguments) {
        if (argument.starts_with("@DIR@"))
            argument = files.Path().string() + argument.substr(5);
    }
    ProgramUnderX program(*m_xvfb, start.screen, arguments, start.environment);
    PrivateXServer& server = program.Server();
    ASSERT_EQ(server.Failure(), "");

    const std::optional<xcb_window_t> window = program.WaitForWindow("Fotomanta3.1");
    ASSERT_TRUE(window) << "no window \"Fotomanta3.1\" was mapped; the program said: " << program.Errors();

    // With no window manager to frame it, the window stands where it asked to be.
    EXPECT_EQ(server.WindowGeometry(*window), start.window);
    EXPECT_EQ(server.Property(*window, "WM_CLASS"), std::string("fotomanta\0fotomanta\0", 20))
        << "the instance and the class, both the title taken from the executable's name";
    EXPECT_EQ(server.Property(*window, "WM_NAME"), "Fotomanta3.1");
    EXPECT_FALSE(server.Property(*window, "_NET_WM_ICON").empty()) << "the program's icon for the task bar";
    // A fixed frame: the smallest and the largest size the window manager may give are the same.
    const std::string hints = server.Property(*window, "WM_NORMAL_HINTS");
    ASSERT_GE(hints.size(), 9 * sizeof(std::uint32_t));
    std::uint32_t sizes[9];
    std::memcpy(sizes, hints.data(), sizeof sizes);
    const auto width = static_cast<std::uint32_t>(start.window.width);
    const auto height = static_cast<std::uint32_t>(start.window.height);
    EXPECT_EQ((std::vector<std::uint32_t>(sizes + 5, sizes + 9)),
              (std::vector<std::uint32_t>{width, height, width, height}));
    const std::vector<std::string> protocols = server.AtomNames(*window, "WM_PROTOCOLS");
    ASSERT_NE(std::find(protocols.begin(), protocols.end(), "WM_DELETE_WINDOW"), protocols.end());

    const std::optional<int> status = program.CloseAndWait(*window);
    ASSERT_TRUE(status) << "the program did not end after its window was closed";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(program.Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Starts, ProgramWindowTest, ::testing::ValuesIn(kStarts),
                         [](const ::testing::TestParamInfo<Start>& start) { return start.param.name; });

TEST(ProgramFailureBoxTest, AFailingRunStartedByKeyboardShowsItsBoxUnderTheProgramsTitle) {
    const std::optional<std::string> xvfb = PrivateXServer::FindXvfb();
    const std::optional<std::string> xdotool = PrivateXServer::FindProgram("xdotool");
    if (!xvfb || !xdotool)
        GTEST_SKIP() << "Xvfb or xdotool is not installed (Debian packages xvfb, xdotool)";
    ScriptedServer shop(ScriptedServer::Replies({{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"}}));
    ProgramUnderX program(*xvfb, "1280x800x24", {}, {});
    ASSERT_EQ(program.Server().Failure(), "");
    const std::optional<xcb_window_t> window = program.WaitForWindow("Fotomanta3.1");
    ASSERT_TRUE(window) << program.Errors();

    // A click on the window's bare face activates it, as a window manager would; the focus is on
    // the start button. Then by keyboard: Tab to the address, type it, Shift+Tab back, Enter.
    const std::string id = std::to_string(*window);
    ASSERT_TRUE(program.Xdotool(*xdotool, {"mousemove", "--window", id, "20", "200", "click", "1"}));
    ASSERT_TRUE(program.Xdotool(*xdotool, {"key", "Tab"}));
    ASSERT_TRUE(program.Xdotool(*xdotool, {"type", "--delay", "0", shop.Url("/item.htm")}));
    ASSERT_TRUE(program.Xdotool(*xdotool, {"key", "shift+Tab", "Return"}));

    const std::optional<xcb_window_t> box = program.WaitForWindow("fotomanta");
    ASSERT_TRUE(box) << "no failure box captioned with the program's title; the program said: "
                     << program.Errors();
    EXPECT_EQ(program.Server().Property(*box, "WM_NAME"), "fotomanta");
    EXPECT_EQ(shop.Requests().size(), 1u) << "the run fetched the item page";
    ASSERT_TRUE(program.Xdotool(*xdotool, {"key", "Return"})) << "OK closes the box";

    const std::optional<int> status = program.CloseAndWait(*window);
    ASSERT_TRUE(status) << "the program did not end after its window was closed";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(program.Errors(), "");
}

}  // namespace
}  // namespace fotomanta::test
