#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int code = fotomanta::RunCommandLine(arguments, std::cout, std::cerr, ::isatty(2) == 1);
    std::cout.flush();
    return code;
}
