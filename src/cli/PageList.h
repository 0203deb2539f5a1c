#pragma once

#include <istream>
#include <string>
#include <vector>

#include "cli/CommandLineArguments.h"

namespace fotomanta {

// The pages of a gallery run and where they go, from the command line and its -i files.
struct PageList {
    // Each page as given, in order: the positional ones, then those of each -i file.
    std::vector<std::string> pages;
    // SAVE_FOLDER when one was given; empty: none.
    std::string saveFolder;
    // More than one page, or pages from a file: a folder per item inside the run folder.
    bool many = false;
};

// Takes PAGE… [SAVE_FOLDER] apart and reads the -i files ("-" reads `in`): one page a line,
// blank lines and lines that begin with "#" skipped. The last positional argument is the save
// folder when it names an existing folder; of two, the second is also when it names neither a
// file nor an address, as it always was. Gives what is wrong as the line to print after
// "fotomanta-cli: ", or empty.
std::string ReadPageList(const CommandLineArguments& parsed, std::istream& in, PageList& list);

}  // namespace fotomanta
