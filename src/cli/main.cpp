#include <stdlib.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // The command line, unlike the window, lets its user choose the file manager.
    const char* opener = ::getenv("FOTOMANTA_OPENER");
    const int code = fotomanta::RunCommandLine(arguments, std::cout, std::cerr, ::isatty(2) == 1,
                                               opener != nullptr ? opener : "");
    std::cout.flush();
    return code;
}
