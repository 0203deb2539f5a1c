#pragma once

#include <xcb/xcb.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Openbox.h"
#include "PrivateXServer.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace fotomanta::test {

// The program `FOTOMANTA_PROGRAM` started with `arguments` on a private X server with one screen
// of `screen`, managed by openbox where `openbox` names it, else by no window manager.
class ProgramUnderX {
public:
    ProgramUnderX(const std::string& xvfb, const std::string& screen, std::vector<std::string> arguments,
                  const std::vector<std::string>& environment,
                  const std::optional<std::string>& openbox = std::nullopt);

    PrivateXServer& Server() { return m_server; }
    // Empty when the server, and the window manager where one was asked for, came up.
    std::string Failure() const;
    // A folder of the test's own, for files that the arguments name.
    const std::filesystem::path& Dir() const { return m_dir.Path(); }
    // What the program wrote to its standard error so far.
    std::string Errors() const;
    // True while the program runs.
    bool Running() { return m_program != nullptr && m_program->Running(); }

    // The window named `name` once the program has mapped it, with no window manager.
    std::optional<xcb_window_t> WaitForWindow(const std::string& name);
    // Closes `window` as a window manager's close button does and gives the program's wait status.
    std::optional<int> CloseAndWait(xcb_window_t window);
    // Runs the program `xdotool` with `arguments` against the server; true when it succeeded.
    bool Xdotool(const std::string& xdotool, std::vector<std::string> arguments);

private:
    TempDir m_dir;
    PrivateXServer m_server;
    std::unique_ptr<Openbox> m_openbox;
    std::unique_ptr<ChildProcess> m_program;
};

}  // namespace fotomanta::test
