#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "cli/TerminalWindow.h"

namespace fotomanta {

// Ends a run that a failure stopped: the failure's line on `err` (none for a silent one), then
// where the pictures saved so far are, once the run folder exists. Gives the exit code.
int EndFailedRun(TerminalWindow& window, std::ostream& err, const std::string& line);

// Ends a run whose failure is being handled (call it only inside a catch block): a signal's
// line and 128 + its number, or the failure's line and 1. `errorLine` words the message of a
// fotomanta::Error, already through the full-stop rule.
int EndRaisedRun(TerminalWindow& window, std::ostream& err,
                 const std::function<std::string(const std::string& message)>& errorLine);

}  // namespace fotomanta
