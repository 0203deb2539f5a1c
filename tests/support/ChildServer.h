#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace fotomanta::test {

// A free port on 127.0.0.1 at the time of asking: bound by us on port 0, then released.
std::uint16_t FreeLoopbackPort();

// A real server run as a child process for the length of a test. The constructor waits (bounded)
// until 127.0.0.1:port accepts connections; the destructor ends the process and reaps it.
class ChildServer {
public:
    ChildServer(std::vector<std::string> argv, std::uint16_t port);

    // True when the server came up in time.
    bool Ready() const { return m_ready; }

private:
    // The servers' own chatter would only clutter the test output.
    ChildProcess m_process;
    bool m_ready = false;
};

}  // namespace fotomanta::test
