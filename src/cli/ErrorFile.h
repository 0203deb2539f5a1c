#pragma once

#include <string>
#include <vector>

namespace fotomanta {

// The --error-file of a run. At every moment it lists, one a line in the list's order, the pages
// that failed and those not done yet, the page under way among them: whatever ends the run, a
// signal included, `-i FILE` takes up exactly what is left. It is replaced whole each time it
// changes, so that it may be the very file the list was read from.
class ErrorFile {
public:
    // `path` empty: no file is kept.
    ErrorFile(std::string path, std::vector<std::string> pages);

    // Writes the file with every page in it. Gives the mistake as the line to print after
    // "fotomanta-cli: ", or empty.
    std::string Begin();
    // Page `index` (from 0) is done whole: it leaves the file. Raises Error when the file cannot be
    // replaced; it then still lists the page.
    void Done(std::size_t index);

private:
    // Gives what stands in the way, in words, or empty.
    std::u16string Write() const;

    std::string m_path;
    std::vector<std::string> m_pages;
    std::vector<bool> m_done;
};

}  // namespace fotomanta
