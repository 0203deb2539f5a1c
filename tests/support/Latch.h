#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace fotomanta::test {

// Set once by one thread (a server's script), waited for by another (the test).
class Latch {
public:
    void Set() {
        std::lock_guard lock(m_mutex);
        m_set = true;
        m_changed.notify_all();
    }
    // True when set within the bound, which only a broken program reaches.
    bool Wait() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_set; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false;
};

}  // namespace fotomanta::test
