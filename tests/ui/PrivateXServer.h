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
