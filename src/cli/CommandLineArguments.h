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
    bool details = false;
    // --video: the item's main video too.
    bool video = false;
    bool json = false;
    std::string cacert;
    // -i FILE, --input-file FILE: files that list pages, one a line ("-": stdin), in order given.
    std::vector<std::string> inputFiles;
    // --error-file FILE: where the failed pages go, one a line; empty: nowhere.
    std::string errorFile;
    // -d FOLDER, --directory FOLDER: the save folder; every positional argument is a page then.
    // Empty: not given.
    std::string directory;
    // --wait SECONDS between fetched pages.
    double waitSeconds = 0;
    // --resolve HOST:PORT:ADDRESS, as given, in order.
    std::vector<std::string> resolve;
    // ADDRESS (PAGE… in the gallery mode) and, when given, SAVE_FOLDER.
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
