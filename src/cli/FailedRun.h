#pragma once

#include <ostream>
#include <string>

#include "cli/TerminalWindow.h"

namespace fotomanta {

// Ends a run that a failure stopped: the failure's line on `err` (none for a silent one), then
// where the pictures saved so far are, once the run folder exists. Gives the exit code.
int EndFailedRun(TerminalWindow& window, std::ostream& err, const std::string& line);

}  // namespace fotomanta
