#include "cli/FailedRun.h"

#include <new>

#include "cli/CommandLine.h"
#include "cli/ConsoleOutput.h"
#include "cli/Interrupted.h"
#include "common/Abort.h"
#include "common/Error.h"
#include "common/FailureText.h"
#include "common/Utf.h"

namespace fotomanta {

int EndFailedRun(TerminalWindow& window, std::ostream& err, const std::string& line) {
    window.EndProgressLine();
    if (!line.empty())
        err << line + "\n" << std::flush;
    if (window.HasRunFolder())
        Say(err, window.SavedSummary());
    return kExitFailure;
}

int EndRaisedRun(TerminalWindow& window, std::ostream& err,
                 const std::function<std::string(const std::string& message)>& errorLine) {
    try {
        throw;
    } catch (const Interrupted& interrupted) {
        window.EndProgressLine();
        Say(err, "interrupted; " + window.SavedSummary());
        return 128 + interrupted.Signal();
    } catch (const Error& error) {
        return EndFailedRun(window, err, errorLine(Utf16ToUtf8(FailureDisplayText(error.Message()))));
    } catch (const Abort&) {
        return EndFailedRun(window, err, "");
    } catch (const std::bad_alloc&) {
        return EndFailedRun(window, err, "fotomanta-cli: out of memory");
    } catch (const std::exception& failure) {
        return EndFailedRun(window, err, std::string("fotomanta-cli: ") + failure.what());
    }
}

}  // namespace fotomanta
