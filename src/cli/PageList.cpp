#include "cli/PageList.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "common/Utf.h"
#include "platform/ReadWholeFile.h"

namespace fotomanta {
namespace {

bool IsAddress(const std::string& text) {
    for (const char* scheme : {"http://", "https://", "file:"}) {
        const std::string prefix(scheme);
        if (text.size() >= prefix.size() &&
            std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
                return a == static_cast<char>(std::tolower(static_cast<unsigned char>(b)));
            }))
            return true;
    }
    return false;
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
    if (positional.size() >= 2 || (fromFiles && !positional.empty())) {
        const std::u16string last = Utf8ToUtf16(positional.back());
        const std::u16string problem = FileReadProblem(last);
        const bool folder = problem == u"is a folder, not a file";
        const bool unknown = problem == u"does not exist" && !IsAddress(positional.back());
        if (folder || (positional.size() == 2 && !fromFiles && unknown)) {
            list.saveFolder = positional.back();
            positional.pop_back();
        }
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
