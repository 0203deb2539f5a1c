#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace fotomanta {

// Exit codes of fotomanta-cli.
enum ExitCode : int { kExitCompleted = 0, kExitFailure = 1, kExitUsage = 2 };

// fotomanta-cli with `arguments` (UTF-8, without the program name): one download run, its
// results on `out`, progress, questions and failures on `err`; `opener` names the file manager
// (empty: xdg-open). Gives the exit code.
int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   bool errIsTerminal, const std::string& opener);

}  // namespace fotomanta
