#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace fotomanta {

// Exit codes of fotomanta-cli; a signal that ends a run gives 128 + its number.
enum ExitCode : int { kExitCompleted = 0, kExitFailure = 1, kExitUsage = 2 };

// Where fotomanta-cli writes and what it knows of its surroundings.
struct CommandLineConsole {
    // Results: the run folder, the addresses of --list, the help.
    std::ostream& out;
    // Progress, questions, warnings and failures.
    std::ostream& err;
    // The width of the terminal that `err` goes to, in columns; empty when `err` is no terminal.
    std::function<int()> errColumns;
    // The program that opens the save folder; empty: xdg-open.
    std::string opener;
};

// fotomanta-cli with `arguments` (UTF-8, without the program name): one download run. Gives the
// exit code; nothing escapes it.
int RunCommandLine(const std::vector<std::string>& arguments, const CommandLineConsole& console);

}  // namespace fotomanta
