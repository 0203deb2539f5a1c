#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fotomanta::test {

// The C strings of `texts` followed by a null pointer, as exec and posix_spawn take an argument
// list or an environment; they point into `texts`, which must outlive them.
std::vector<char*> ArgvPointers(std::vector<std::string>& texts);

// A program run as a child process for the length of a test. It is ended and reaped when the
// object goes, however the test ends, and it is sent SIGTERM when the test process dies first.
class ChildProcess {
public:
    struct Options {
        // The whole environment as NAME=value entries; the test's own when left empty.
        std::vector<std::string> environment;
        // Where its standard output and standard error go; /dev/null when left empty.
        std::filesystem::path output;
        std::filesystem::path errors;
        // Descriptors of the test that the program inherits.
        std::vector<int> inherited;
    };

    ChildProcess(std::vector<std::string> argv, const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // True while the program runs; an ended one is reaped.
    bool Running();
    // Waits up to `patience` for the program to end by itself; gives its wait status, or
    // nothing while it still runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds patience);
    // Ends the program: SIGTERM, then SIGKILL when it does not end within a few seconds.
    void Stop();

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

}  // namespace fotomanta::test
