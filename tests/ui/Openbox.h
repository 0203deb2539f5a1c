#pragma once

#include <memory>
#include <optional>
#include <string>

#include "PrivateXServer.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace fotomanta::test {

// Openbox, Debian's light window manager, managing a private X server with its default theme:
// it reads no configuration of the user's, only the system's. It is stopped when the object goes.
class Openbox {
public:
    // The openbox program found on the PATH, or nothing when it is not installed.
    static std::optional<std::string> Find();

    // Starts `openbox` on `server` and waits until it manages the screen; Failure() says what
    // went wrong when it did not.
    Openbox(PrivateXServer& server, const std::string& openbox);

    // Empty when openbox manages the screen.
    const std::string& Failure() const { return m_failure; }

private:
    TempDir m_dir;
    std::unique_ptr<ChildProcess> m_openbox;
    std::string m_failure;
};

}  // namespace fotomanta::test
