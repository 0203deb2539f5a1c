/*
 * Runs a host program as a child with pipes on its stdin and stdout and exchanges length-prefixed
 * messages with it. Calls from the test write to the stdin pipe directly, while a reader thread
 * parses stdout into m_messages. That list and m_ended are shared under m_mutex, and m_changed
 * wakes the waiting methods at each change. Destruction closes the input first, then waits for the
 * child or kills it, and joins the reader before closing the descriptor it reads.
 */
#include "support/FakeBrowser.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "support/ChildProcess.h"

namespace fotomanta::test {
namespace {

constexpr auto kPatience = std::chrono::seconds(30);

// A pipe may hand over fewer bytes than asked, so this repeats until `size` have come. False means
// the stream ended or failed first, even if some bytes were already stored.
bool ReadExactly(int fd, char* into, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, into, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

FakeBrowser::FakeBrowser(const std::string& host, std::vector<std::string> arguments,
                         std::vector<std::string> environment) {
    int input[2];
    int output[2];
    // Close-on-exec drops the original descriptors in the host, while the dup2 copies stay open.
    // Otherwise the host would hold the write end of its own stdin and never see it end.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> argv{host};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Built before the fork, so that the child only makes system calls before execve.
    std::vector<char*> args = ArgvPointers(argv);
    std::vector<char*> env = ArgvPointers(environment);
    m_pid = ::fork();
    if (m_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::execve(args[0], args.data(), env.data());
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    m_input = input[1];
    m_output = output[0];
    // A host that ended makes a write fail, not the test end.
    ::signal(SIGPIPE, SIG_IGN);
    m_reader = std::thread([this] { ReadLoop(); });
}

FakeBrowser::~FakeBrowser() {
    CloseInput();
    // A host still running five seconds after its stdin closed is killed, and the second wait
    // reaps it.
    if (m_pid > 0 && !WaitForExit(std::chrono::seconds(5))) {
        ::kill(m_pid, SIGKILL);
        WaitForExit(kPatience);
    }
    if (m_reader.joinable())
        m_reader.join();
    if (m_output >= 0)
        ::close(m_output);
}

void FakeBrowser::Send(const std::string& message) {
    // For "{}" the prefix holds 2, and six bytes go out in all.
    const auto length = static_cast<std::uint32_t>(message.size());
    std::string framed(sizeof length, '\0');
    std::memcpy(framed.data(), &length, sizeof length);
    SendRaw(framed + message);
}

void FakeBrowser::SendRaw(const std::string& bytes) {
    std::size_t sent = 0;
    while (m_input >= 0 && sent < bytes.size()) {
        const ssize_t written = ::write(m_input, bytes.data() + sent, bytes.size() - sent);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        sent += static_cast<std::size_t>(written);
    }
}

void FakeBrowser::CloseInput() {
    if (m_input >= 0)
        ::close(m_input);
    // Makes a second close harmless and turns later sends into no-ops.
    m_input = -1;
}

void FakeBrowser::ReadLoop() {
    for (;;) {
        std::uint32_t length = 0;
        std::string bytes;
        bool whole = ReadExactly(m_output, reinterpret_cast<char*>(&length), sizeof length);
        if (whole) {
            bytes.resize(length);
            whole = ReadExactly(m_output, bytes.data(), length);
        }
        // Taken only after the blocking reads, so a test can look at the messages while the host
        // is silent.
        std::lock_guard lock(m_mutex);
        if (!whole) {
            m_ended = true;
            m_changed.notify_all();
            return;
        }
        // A frame that is not JSON is kept as a string, so that a test sees it.
        nlohmann::json message = nlohmann::json::parse(bytes, nullptr, false);
        m_messages.push_back(message.is_discarded() ? nlohmann::json(bytes) : std::move(message));
        m_changed.notify_all();
    }
}

std::vector<nlohmann::json> FakeBrowser::Messages() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::vector<nlohmann::json> FakeBrowser::MessagesAbout(const std::string& id) const {
    std::vector<nlohmann::json> about;
    for (const nlohmann::json& message : Messages()) {
        if (message.is_object() && message.value("id", nlohmann::json()) == id)
            about.push_back(message);
    }
    return about;
}

// `done` runs with m_mutex held, so it must use the list passed to it; calling Messages() there
// would lock the same mutex twice. It is tested before the first wait, so messages already
// received count.
bool FakeBrowser::WaitFor(const std::function<bool(const std::vector<nlohmann::json>&)>& done) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kPatience, [&] { return done(m_messages); });
}

std::optional<nlohmann::json> FakeBrowser::WaitForType(const std::string& id, const std::string& type) const {
    std::optional<nlohmann::json> found;
    WaitFor([&](const std::vector<nlohmann::json>& messages) {
        for (const nlohmann::json& message : messages) {
            if (message.is_object() && message.value("type", "") == type &&
                message.value("id", nlohmann::json()) == id) {
                found = message;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool FakeBrowser::WaitForOutputEnd() const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kPatience, [&] { return m_ended; });
}

// Polls every 5 ms without blocking. waitpid gives the status only once, so m_status keeps it for
// later calls. A patience of zero still checks once.
std::optional<int> FakeBrowser::WaitForExit(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!m_status && m_pid > 0) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = status;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return m_status;
}

nlohmann::json FirstOfType(const std::vector<nlohmann::json>& messages, const std::string& type) {
    for (const nlohmann::json& message : messages) {
        // The object check comes first because value() throws on other kinds of JSON.
        if (message.is_object() && message.value("type", "") == type)
            return message;
    }
    return nullptr;
}

}  // namespace fotomanta::test
