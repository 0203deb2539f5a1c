// The boxes of a run under a real window manager, openbox with its default theme: each caption is
// drawn whole in the title bar, exactly as openbox draws the same caption where it has all the
// room it wants.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>

#include "CaptionLabel.h"
#include "Openbox.h"
#include "PrivateXServer.h"
#include "ProgramUnderX.h"
#include "support/FolderFiles.h"
#include "support/RunSite.h"
#include "support/TempDir.h"

namespace fotomanta::test {
namespace {

using Image = PrivateXServer::Image;

constexpr auto kPatience = std::chrono::seconds(60);
// How long a title bar must stay as it is to count as drawn.
constexpr auto kSettleTime = std::chrono::milliseconds(300);
// How long a request to activate a window is given before it is made again.
constexpr auto kAskAgain = std::chrono::milliseconds(500);

// A caption as openbox drew it in a title bar.
struct DrawnCaption {
    std::string caption;
    int boxWidth = 0;
    int labelWidth = 0;
    Image text;
};

// The windows that openbox manages.
std::vector<std::uint32_t> Managed(PrivateXServer& server) {
    return server.Cardinals(server.Root(), "_NET_CLIENT_LIST");
}

bool IsActive(PrivateXServer& server, xcb_window_t window) {
    const std::vector<std::uint32_t> active = server.Cardinals(server.Root(), "_NET_ACTIVE_WINDOW");
    return !active.empty() && active[0] == window;
}

// The managed window named `name` once it is the active one.
std::optional<xcb_window_t> WaitForActive(PrivateXServer& server, const std::string& name,
                                          const std::function<bool()>& worthWaiting) {
    std::optional<xcb_window_t> found;
    server.WaitFor(
        [&] {
            for (const std::uint32_t window : Managed(server)) {
                if (server.Property(window, "_NET_WM_NAME") == name && IsActive(server, window))
                    found = window;
            }
            return found || !worthWaiting();
        },
        kPatience);
    return found;
}

// The caption of `window` once openbox has drawn it: not nothing, and the same for a while, the
// window active all the while; `whileInactive` is called while it is not.
// openbox names the active window before it redraws its frame in the active colours, so a caption
// read at once may still be the inactive one. The label is looked up each time, as openbox lays
// the frame out anew when the window changes. `seen` tells what was last read.
std::optional<DrawnCaption> ReadCaption(
    PrivateXServer& server, xcb_window_t window, const std::string& caption, std::string& seen,
    const std::function<void()>& whileInactive = [] {}) {
    std::optional<DrawnCaption> last;
    std::chrono::steady_clock::time_point lastSince;
    std::optional<DrawnCaption> settled;
    server.WaitFor(
        [&] {
            // Only a caption drawn active counts.
            if (!IsActive(server, window)) {
                seen = "the window is not active";
                last.reset();
                whileInactive();
                return false;
            }
            const std::optional<xcb_window_t> label = CaptionLabel(server, window);
            seen = "no label";
            if (!label)
                return false;
            DrawnCaption now{caption, server.WindowGeometry(window).width,
                             server.WindowGeometry(*label).width, DrawnText(server.Capture(*label))};
            xcb_window_t top = window;
            while (server.Parent(top) != server.Root() && server.Parent(top) != XCB_WINDOW_NONE)
                top = server.Parent(top);
            const PrivateXServer::Geometry frame = server.WindowGeometry(top);
            seen = "a window framed at " + std::to_string(frame.x) + "," + std::to_string(frame.y) + ", " +
                   std::to_string(now.boxWidth) + " px wide, a label " + std::to_string(now.labelWidth) +
                   " px wide, text " + std::to_string(now.text.width) + " x " +
                   std::to_string(now.text.height);
            const auto at = std::chrono::steady_clock::now();
            if (!last || now.text != last->text || now.boxWidth != last->boxWidth ||
                now.labelWidth != last->labelWidth) {
                last = std::move(now);
                lastSince = at;
                return false;
            }
            if (!last->text.pixels.empty() && at - lastSince >= kSettleTime)
                settled = last;
            return settled.has_value();
        },
        kPatience);
    return settled;
}

// `caption` as openbox draws it over a window wide enough for any caption.
// `seen` tells what was last read.
std::optional<DrawnCaption> ReadWholeCaption(PrivateXServer& server, const std::string& caption,
                                             std::string& seen) {
    const xcb_window_t window = server.CreateNamedWindow(caption, 800, 100);
    // Active, as the boxes were when read: openbox draws an inactive caption in other colours. A
    // new window of no program's may not take the focus of its own, so it is asked for as a pager
    // asks, and asked for again while it is not active: the program may still be taking the focus
    // back to its own window after its last box.
    auto asked = std::chrono::steady_clock::time_point();
    const auto askAgain = [&] {
        if (server.Viewable(window) && std::chrono::steady_clock::now() - asked >= kAskAgain) {
            server.Activate(window);
            asked = std::chrono::steady_clock::now();
        }
    };
    const std::optional<DrawnCaption> drawn = ReadCaption(server, window, caption, seen, askAgain);
    server.DestroyWindow(window);
    return drawn;
}

// The folder of every second from now on for two minutes, as a run would make it: a run in that
// time finds its folder there already.
void MakeRunFoldersAhead(const std::filesystem::path& saveFolder) {
    const std::time_t now = std::time(nullptr);
    for (std::time_t at = now - 1; at <= now + 120; ++at) {
        std::tm local{};
        localtime_r(&at, &local);
        char stamp[16];
        std::strftime(stamp, sizeof stamp, "%H-%M-%S", &local);
        std::filesystem::create_directories(saveFolder / ("主图" + std::string(stamp)));
    }
}

TEST(CaptionUnderOpenboxTest, EveryBoxOfARunShowsItsCaptionWhole) {
    const std::optional<std::string> xvfb = PrivateXServer::FindXvfb();
    const std::optional<std::string> xdotool = PrivateXServer::FindProgram("xdotool");
    const std::optional<std::string> openbox = Openbox::Find();
    if (!xvfb || !xdotool || !openbox)
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed (Debian packages xvfb, xdotool, openbox)";

    RunSite site;
    TempDir saveFolder;
    const Reply page = Ok(ItemPageWith(site.PictureLinks(1), site.Picture("/decoy.jpg")), "text/html");
    // The completion question; a run folder that is there already; a 404; a status line that is
    // empty, whose failure has an empty message.
    site.Answer({page, Ok("one"), page, NotFound(), Reply{"\r\n\r\n", Reply::Then::Close}});

    ProgramUnderX program(*xvfb, "1280x800x24", {}, {}, openbox);
    ASSERT_EQ(program.Failure(), "");
    PrivateXServer& server = program.Server();
    const auto running = [&] { return program.Running(); };
    const std::optional<xcb_window_t> window = WaitForActive(server, "Fotomanta3.1", running);
    ASSERT_TRUE(window) << "the window was not mapped and activated; the program said: " << program.Errors();

    std::vector<DrawnCaption> boxes;
    // Presses `keys` in the window and reads the caption of the box that comes up, then closes it
    // with its close button.
    const auto showBox = [&](const std::string& caption, const std::vector<std::vector<std::string>>& keys) {
        for (const std::vector<std::string>& command : keys)
            ASSERT_TRUE(program.Xdotool(*xdotool, command));
        const std::optional<xcb_window_t> box = WaitForActive(server, caption, running);
        ASSERT_TRUE(box) << "no box \"" << caption << "\" came up; the program said: " << program.Errors();
        std::string seen;
        const std::optional<DrawnCaption> drawn = ReadCaption(server, *box, caption, seen);
        ASSERT_TRUE(drawn) << "openbox drew no caption for \"" << caption << "\"; last seen: " << seen;
        boxes.push_back(*drawn);
        server.SendDeleteWindow(*box);
        ASSERT_TRUE(server.WaitFor(
            [&] {
                const std::vector<std::uint32_t> managed = Managed(server);
                return std::find(managed.begin(), managed.end(), *box) == managed.end() &&
                       IsActive(server, *window);
            },
            kPatience))
            << "the box did not close, or the window did not get the focus back";
    };

    // A click on the window's bare face; the focus is on the start button.
    ASSERT_TRUE(program.Xdotool(
        *xdotool, {"mousemove", "--window", std::to_string(*window), "20", "200", "click", "1"}));
    showBox("提醒", {{"key", "Return"}});
    // The reminder took the focus to the address: the address, the save folder, back to the
    // start button.
    showBox("确认", {{"type", "--delay", "0", site.ItemPage()},
                     {"key", "Tab", "ctrl+a"},
                     {"type", "--delay", "0", saveFolder.Path().string()},
                     {"key", "shift+Tab", "shift+Tab", "Return"}});
    MakeRunFoldersAhead(saveFolder.Path());
    showBox("fotomanta", {{"key", "Return"}});
    showBox("fotomanta", {{"key", "Return"}});
    showBox("fotomanta", {{"key", "Return"}});
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(site.Requests().size(), 5u) << "the page and picture, the page, the page, the page";

    for (const DrawnCaption& box : boxes) {
        SCOPED_TRACE(box.caption + " in a box " + std::to_string(box.boxWidth) + " px wide");
        std::string seen;
        const std::optional<DrawnCaption> whole = ReadWholeCaption(server, box.caption, seen);
        ASSERT_TRUE(whole) << "openbox drew no caption in a wide window; last seen: " << seen;
        EXPECT_GE(box.labelWidth, whole->text.width) << "openbox gives the caption " << box.labelWidth
                                                     << " px; whole, it is " << whole->text.width << " px";
        EXPECT_TRUE(box.text == whole->text)
            << "the caption is drawn " << box.text.width << " px wide, not as it is whole ("
            << whole->text.width << " px): openbox cut it";
    }
}

}  // namespace
}  // namespace fotomanta::test
