#include "cli/ConsoleOutput.h"

#include <cerrno>
#include <cstring>

#include "cli/CommandLine.h"

namespace fotomanta {

void Say(std::ostream& err, const std::string& line) {
    err << "fotomanta-cli: " + line + "\n" << std::flush;
}

int RefuseArguments(std::ostream& err, const std::string& mistake, const std::string& hint,
                    const std::string& usage) {
    Say(err, mistake);
    if (!hint.empty())
        Say(err, hint);
    err << usage + "Try 'fotomanta-cli --help' for more.\n" << std::flush;
    return kExitUsage;
}

int Deliver(std::ostream& out, std::ostream& err, const std::string& text) {
    out << text;
    out.flush();
    if (!out) {
        Say(err, std::string("cannot write to standard output: ") + std::strerror(errno));
        return kExitFailure;
    }
    return kExitCompleted;
}

}  // namespace fotomanta
