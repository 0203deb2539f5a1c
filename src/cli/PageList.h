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
// a byte-order mark, CR line ends, blank lines and lines that begin with "#" skipped. With -d
// every positional argument is a page. Else the last one, of two or more or beside an -i file,
// is a page when it is an address or ends in .htm or .html, the save folder when it is an
// existing folder, a page when it is an existing file, and a mistake when it is none of these.
// Gives what is wrong as the line to print after "fotomanta-cli: ", or empty.
std::string ReadPageList(const CommandLineArguments& parsed, std::istream& in, PageList& list);

}  // namespace fotomanta
