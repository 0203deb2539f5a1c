#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace fotomanta::test {
namespace {

constexpr auto kStopPatience = std::chrono::seconds(5);

void RedirectTo(const std::filesystem::path& file, int target) {
    const int fd = ::open(file.empty() ? "/dev/null" : file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, target);
}

}  // namespace

std::vector<char*> ArgvPointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

ChildProcess::ChildProcess(std::vector<std::string> argv, const Options& options) {
    std::vector<std::string> environment = options.environment;
    std::vector<char*> args = ArgvPointers(argv);
    std::vector<char*> env = ArgvPointers(environment);
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid != 0)
        return;
    // Only async-signal-safe calls from here to exec.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        ::_exit(127);
    RedirectTo(options.output, STDOUT_FILENO);
    RedirectTo(options.errors, STDERR_FILENO);
    for (const int fd : options.inherited)
        ::fcntl(fd, F_SETFD, 0);
    if (options.environment.empty())
        ::execv(args[0], args.data());
    else
        ::execve(args[0], args.data(), env.data());
    ::_exit(127);
}

ChildProcess::~ChildProcess() {
    Stop();
}

bool ChildProcess::Running() {
    if (m_pid <= 0 || m_status)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) != m_pid)
        return true;
    m_status = status;
    return false;
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return m_status;
}

void ChildProcess::Stop() {
    if (!Running())
        return;
    ::kill(m_pid, SIGTERM);
    if (WaitForExit(kStopPatience))
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_status = status;
}

}  // namespace fotomanta::test
