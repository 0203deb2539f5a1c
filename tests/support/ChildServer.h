#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fotomanta::test {

// A free port on 127.0.0.1 at the time of asking: bound by us on port 0, then released.
std::uint16_t FreeLoopbackPort();

// A real server run as a child process for the length of a test. The constructor waits (bounded)
// until 127.0.0.1:port accepts connections; the destructor ends the process and reaps it.
class ChildServer {
public:
    ChildServer(std::vector<std::string> argv, std::uint16_t port);
    ~ChildServer();
    ChildServer(const ChildServer&) = delete;
    ChildServer& operator=(const ChildServer&) = delete;

    // True when the server came up in time.
    bool Ready() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

}  // namespace fotomanta::test
