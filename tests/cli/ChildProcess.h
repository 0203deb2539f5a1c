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

// The last line of a program's output, without its line end.
std::string LastLine(const std::string& text);

}  // namespace fotomanta::test
