#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "support/ChildServer.h"
#include "support/TempDir.h"

namespace fotomanta::test {

// nginx as a child process on 127.0.0.1 and a free port, serving the folder Root() of a temporary
// folder of its own, with its pid, logs and temporary files in there too; stopped on destruction.
class LoopbackNginx {
public:
    // Where Debian installs it; tests skip when it is not there.
    static constexpr const char* kProgram = "/usr/sbin/nginx";

    // Starts nginx with `serverDirectives` added to its one server block; see Ready().
    explicit LoopbackNginx(const std::string& serverDirectives = "");

    // True when nginx came up and accepts connections.
    bool Ready() const { return m_server && m_server->Ready(); }
    // The folder it serves.
    std::filesystem::path Root() const { return m_dir.Path() / "www"; }
    // "127.0.0.1:PORT".
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(m_port); }
    // What nginx wrote to its error log, to show when it did not start.
    std::string ErrorLog() const;

private:
    TempDir m_dir;
    std::uint16_t m_port;
    std::unique_ptr<ChildServer> m_server;
};

}  // namespace fotomanta::test
