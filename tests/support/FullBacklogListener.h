#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fotomanta::test {

// A socket on 127.0.0.1 that listens and never accepts, its backlog filled by connections of its
// own: the system then leaves a new connect to it unanswered, so the connect waits (for minutes,
// until the system gives up). For tests of a stop during a connect.
class FullBacklogListener {
public:
    FullBacklogListener();
    ~FullBacklogListener();
    FullBacklogListener(const FullBacklogListener&) = delete;
    FullBacklogListener& operator=(const FullBacklogListener&) = delete;

    // The port that it listens on.
    std::uint16_t Port() const { return m_port; }
    // "SCHEME://127.0.0.1:PORT" followed by `path`.
    std::string Url(const std::string& scheme, const std::string& path = "/") const;

private:
    int m_listenFd = -1;
    std::uint16_t m_port = 0;
    std::vector<int> m_fillers;
};

}  // namespace fotomanta::test
