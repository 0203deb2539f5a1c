#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/DescriptorOutput.h"
#include "cli/TerminalWidth.h"

int main(int argc, char** argv) {
    // Each stream hands over what it holds in one write when flushed: the results at the end, every
    // line of stderr as it is complete.
    fotomanta::DescriptorOutput out(STDOUT_FILENO);
    fotomanta::DescriptorOutput err(STDERR_FILENO);
    // The command line, unlike the window, lets its user choose the file manager.
    const char* opener = ::getenv("FOTOMANTA_OPENER");
    fotomanta::CommandLineConsole console{out, err, nullptr, opener != nullptr ? opener : ""};
    if (::isatty(STDERR_FILENO) == 1)
        console.errColumns = [] { return fotomanta::TerminalWidth(STDERR_FILENO); };
    try {
        return fotomanta::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), console);
    } catch (...) {
        // Building the arguments can fail too (no memory); the program must still end by itself.
        static const char kLine[] = "fotomanta-cli: out of memory\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
        return fotomanta::kExitFailure;
    }
}
