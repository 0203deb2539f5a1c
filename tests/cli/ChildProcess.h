#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace fotomanta::test {

// What a finished program left: its exit code (-1 when it did not end by itself) and its output.
struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs `argv` with `extraEnvironment` ("NAME=value") added, no shell, stdin from /dev/null,
// and collects its output; a program still running after `limit` is killed.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnvironment,
                         std::chrono::milliseconds limit = std::chrono::seconds(30));

// A program running in the background, its output thrown away; killed and reaped on destruction.
class BackgroundProgram {
public:
    explicit BackgroundProgram(const std::vector<std::string>& argv);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // False when it could not be started.
    bool Started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

}  // namespace fotomanta::test
