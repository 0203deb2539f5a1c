#include "cli/FailedRun.h"

#include "cli/CommandLine.h"
#include "cli/ConsoleOutput.h"

namespace fotomanta {

int EndFailedRun(TerminalWindow& window, std::ostream& err, const std::string& line) {
    window.EndProgressLine();
    if (!line.empty())
        err << line + "\n" << std::flush;
    if (window.HasRunFolder())
        Say(err, window.SavedSummary());
    return kExitFailure;
}

}  // namespace fotomanta
