#pragma once

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace fotomanta::test {

// An X server of the test's own: Xvfb on a display number that it picks itself from the free
// ones, reachable only with a fresh cookie, with no window manager. The test talks to it over
// its own connection, as a window manager would.
class PrivateXServer {
public:
    // The Xvfb program found on the PATH, or nothing when it is not installed.
    static std::optional<std::string> FindXvfb();
    // The program `name` found on the PATH, or nothing.
    static std::optional<std::string> FindProgram(const std::string& name);

    // Starts `xvfb` with one screen of `screen` (WIDTHxHEIGHTxDEPTH) and connects to it; Failure()
    // says what went wrong when it did not come up.
    explicit PrivateXServer(const std::string& xvfb, const std::string& screen = "1280x800x24");
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Empty when the server runs and the test is connected to it.
    const std::string& Failure() const { return m_failure; }
    // What a client needs to reach the server: DISPLAY and XAUTHORITY entries.
    std::vector<std::string> ClientEnvironment() const;

    // Waits until a top-level window whose _NET_WM_NAME is `name` is mapped, while
    // `worthWaiting` holds and at most `patience`.
    std::optional<xcb_window_t> WaitForMappedWindow(const std::string& name, std::chrono::seconds patience,
                                                    const std::function<bool()>& worthWaiting);

    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Geometry&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Geometry& g) {
            return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
        }
    };
    Geometry WindowGeometry(xcb_window_t window);
    // The raw bytes of a property of `window`, whatever its type.
    std::string Property(xcb_window_t window, const std::string& name);
    // The names of the atoms held by an ATOM-list property.
    std::vector<std::string> AtomNames(xcb_window_t window, const std::string& property);
    // Asks the window's client to close it, as a window manager's close button does.
    void SendDeleteWindow(xcb_window_t window);

    // The root window of the one screen.
    xcb_window_t Root() const { return m_root; }
    // The 32-bit values of a CARDINAL, WINDOW or ATOM property (_NET_FRAME_EXTENTS, ...).
    std::vector<std::uint32_t> Cardinals(xcb_window_t window, const std::string& name);
    // The window that `window` lies in, and the windows that lie in it, bottom first.
    xcb_window_t Parent(xcb_window_t window);
    std::vector<xcb_window_t> Children(xcb_window_t window);
    // True when the window and all that it lies in are mapped.
    bool Viewable(xcb_window_t window);

    // The pixels of a window as they stand on the screen, 0x00RRGGBB, row by row.
    struct Image {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
        bool operator==(const Image&) const = default;
    };
    Image Capture(xcb_window_t window);

    // A plain top-level window of the test's own, named `name`, mapped.
    xcb_window_t CreateNamedWindow(const std::string& name, int width, int height);
    void DestroyWindow(xcb_window_t window);
    // Asks the window manager to activate `window`, as a pager or task bar asks for it
    // (_NET_ACTIVE_WINDOW).
    void Activate(xcb_window_t window);

    // Waits until `condition` holds, trying it again whenever the server reports something and
    // at least every few milliseconds, at most `patience`; gives the last answer.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds patience);

private:
    xcb_atom_t Atom(const std::string& name);

    TempDir m_dir;
    std::array<std::uint8_t, 16> m_cookie{};
    std::unique_ptr<ChildProcess> m_xvfb;
    std::string m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    std::string m_failure;
};

}  // namespace fotomanta::test
