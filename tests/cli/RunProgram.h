#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fotomanta::test {

// What a finished program left: its exit code (-1 when it did not end by itself) and its output.
struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// How a program is started.
struct ProgramSetup {
    // Added to the environment, "NAME=value".
    std::vector<std::string> environment;
    // stdout goes to this file (e.g. /dev/full) instead of being collected, when not empty.
    std::string outFile;
    // stdin comes from this file, when not empty; else from /dev/null.
    std::string inFile;
    // stderr goes to a pseudo-terminal that reports this many columns, when set.
    std::optional<unsigned short> errColumns;
    // Called with the program's process id once it runs, on the calling thread.
    std::function<void(pid_t)> started;
    // A program still running after this is killed.
    std::chrono::milliseconds limit = std::chrono::seconds(30);
};

// Runs `argv`, no shell, stdin from /dev/null (or `setup.inFile`), and collects its output.
ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramSetup& setup = {});
// Runs `argv` with `extraEnvironment` ("NAME=value") added, no shell, stdin from /dev/null,
// and collects its output; a program still running after `limit` is killed.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnvironment,
                         std::chrono::milliseconds limit = std::chrono::seconds(30));

// The last line of a program's output, without its line end.
std::string LastLine(const std::string& text);
// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace fotomanta::test
