#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fotomanta::test {

// A browser as fotomanta-host meets it: starts the host with pipes for its stdin and stdout, as
// Chromium does, and speaks native messaging on them. The host's messages are gathered by a thread
// of its own, so that a test may wait for them while running Qt's event loop.
class FakeBrowser {
public:
    // Starts `host` with `arguments` and `environment` (NAME=value entries); stderr goes to the
    // test's own.
    FakeBrowser(const std::string& host, std::vector<std::string> arguments,
                std::vector<std::string> environment);
    ~FakeBrowser();
    FakeBrowser(const FakeBrowser&) = delete;
    FakeBrowser& operator=(const FakeBrowser&) = delete;

    // Sends `message` framed (a 4-byte native-order length, then the bytes).
    void Send(const std::string& message);
    void Send(const nlohmann::json& message) { Send(message.dump()); }
    // Writes bytes as they are, framing and all.
    void SendRaw(const std::string& bytes);
    // Closes the host's stdin, as the browser does when the port closes.
    void CloseInput();

    // The messages received so far, in order.
    std::vector<nlohmann::json> Messages() const;
    // The messages about page `id`.
    std::vector<nlohmann::json> MessagesAbout(const std::string& id) const;
    // Waits (at most 30 s, which only a broken host reaches) until `done` holds for the messages;
    // false when it did not.
    bool WaitFor(const std::function<bool(const std::vector<nlohmann::json>&)>& done) const;
    // Waits until a message of `type` about `id` has come and gives it; nothing after 30 s.
    std::optional<nlohmann::json> WaitForType(const std::string& id, const std::string& type) const;
    // Waits (at most 30 s) until the host's stdout has ended; false when it did not.
    bool WaitForOutputEnd() const;
    // Waits up to `patience` for the host to end; gives its wait status, or nothing.
    std::optional<int> WaitForExit(std::chrono::milliseconds patience);

private:
    void ReadLoop();

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::optional<int> m_status;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<nlohmann::json> m_messages;
    bool m_ended = false;
    std::thread m_reader;
};

// The first message of `type` in `messages` about `id`; null json when there is none.
nlohmann::json FirstOfType(const std::vector<nlohmann::json>& messages, const std::string& type);

}  // namespace fotomanta::test
