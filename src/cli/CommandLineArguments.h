#pragma once

#include <string>
#include <vector>

namespace fotomanta {

// The command line of fotomanta-cli, taken apart.
struct CommandLineArguments {
    bool list = false;
    bool open = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
    // The gallery mode and its own options, taken only when "--gallery" is among the options.
    bool gallery = false;
    bool variants = false;
    std::string cacert;
    // ADDRESS (PAGE in the gallery mode) and, when given, SAVE_FOLDER.
    std::vector<std::string> positional;
    // What is wrong with the command line, as the line to print after "fotomanta-cli: "; empty when
    // nothing is.
    std::string mistake;
    // A second line for the mistake, on how to put it right; may be empty.
    std::string hint;
};

// Takes `arguments` (without the program name) apart; a mistake names the first thing wrong.
CommandLineArguments ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace fotomanta
