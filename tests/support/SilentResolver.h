#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/NameLookup.h"

namespace fotomanta::test {

// A resolver that answers no lookup until released, as one whose server never answers, and notes
// every name asked. Its copies share one state, so a lookup left behind by a cancelled wait ends
// safely whenever it is released; the destructor releases and waits for every lookup to return.
class SilentResolver {
public:
    SilentResolver() = default;
    ~SilentResolver() {
        Release();
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_state->inside == 0; });
    }
    SilentResolver(const SilentResolver&) = delete;
    SilentResolver& operator=(const SilentResolver&) = delete;

    // The resolver to hand to the code under test; once released it answers with no address.
    NameResolver Resolver() const {
        return [state = m_state](const std::string& host, std::uint16_t) {
            std::unique_lock lock(state->mutex);
            state->asked.push_back(host);
            ++state->inside;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released; });
            --state->inside;
            state->changed.notify_all();
            return std::vector<SocketAddress>{};
        };
    }
    // True when `count` lookups have begun, within a bound that only a broken program reaches.
    bool WaitUntilAsked(std::size_t count) const {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, std::chrono::seconds(30),
                                         [&] { return m_state->asked.size() >= count; });
    }
    // The names asked so far, in order.
    std::vector<std::string> Asked() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->asked;
    }
    // Lets every waiting lookup, and every later one, return.
    void Release() {
        std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> asked;
        int inside = 0;
        bool released = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace fotomanta::test
