#include "cli/PageList.h"

#include <fstream>
#include <string_view>

#include "common/AsciiCase.h"
#include "common/Utf.h"
#include "platform/ReadWholeFile.h"

namespace fotomanta {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A last argument that can only mean a page, whether or not it exists: an address, or the name
// a browser saves a page under.
bool NamesAPage(const std::string& text) {
    for (const char* scheme : {"http://", "https://", "file:"}) {
        if (StartsWithIgnoringAsciiCase(text, scheme))
            return true;
    }
    return EndsWithIgnoringAsciiCase(text, ".htm") || EndsWithIgnoringAsciiCase(text, ".html");
}

// Takes the save folder off the end of `positional` when its last argument names one. A page
// is never taken for a folder: what is neither a page nor an existing folder is a mistake.
std::string TakeSaveFolder(std::vector<std::string>& positional, std::string& saveFolder) {
    const std::string& last = positional.back();
    if (NamesAPage(last))
        return {};
    const std::u16string problem = FileReadProblem(Utf8ToUtf16(last));
    if (problem == u"is a folder, not a file") {
        saveFolder = last;
        positional.pop_back();
        return {};
    }
    if (problem == u"does not exist")
        return "the last argument " + last +
               " is neither a page nor an existing folder (-d FOLDER names the save folder)";
    // A file that exists, readable or not, is a page; reading it tells what is wrong with it.
    return {};
}

std::string Trimmed(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// Reads the pages of one list; a line that is not UTF-8 is a mistake, since it would name another page.
std::string ReadPages(std::istream& in, const std::string& name, std::vector<std::string>& pages) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Windows Notepad begins a UTF-8 file with a byte-order mark; Trimmed takes its CR off.
        if (number == 1 && line.rfind(kByteOrderMark, 0) == 0)
            line.erase(0, kByteOrderMark.size());
        const std::string page = Trimmed(line);
        if (page.empty() || page.front() == '#')
            continue;
        if (Utf16ToUtf8(Utf8ToUtf16(page)) != page)
            return "line " + std::to_string(number) + " of " + name + " is not UTF-8";
        pages.push_back(page);
    }
    if (in.bad())
        return "the --input-file " + name + " cannot be read";
    return {};
}

}  // namespace

std::string ReadPageList(const CommandLineArguments& parsed, std::istream& in, PageList& list) {
    std::vector<std::string> positional = parsed.positional;
    const bool fromFiles = !parsed.inputFiles.empty();
    if (!parsed.directory.empty()) {
        list.saveFolder = parsed.directory;
    } else if (positional.size() >= 2 || (fromFiles && !positional.empty())) {
        if (std::string mistake = TakeSaveFolder(positional, list.saveFolder); !mistake.empty())
            return mistake;
    }
    list.pages = std::move(positional);
    for (const std::string& file : parsed.inputFiles) {
        std::string mistake;
        if (file == "-") {
            mistake = ReadPages(in, "standard input", list.pages);
        } else {
            if (const std::u16string problem = FileReadProblem(Utf8ToUtf16(file)); !problem.empty())
                return "the --input-file " + file + " " + Utf16ToUtf8(problem);
            std::ifstream stream(file, std::ios::binary);
            mistake = ReadPages(stream, file, list.pages);
        }
        if (!mistake.empty())
            return mistake;
    }
    list.many = fromFiles || list.pages.size() > 1;
    if (list.pages.empty())
        return fromFiles ? "no PAGE in the --input-file" : "missing PAGE";
    return {};
}

}  // namespace fotomanta
