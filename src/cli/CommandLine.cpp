#include "cli/CommandLine.h"

#include <optional>

#include "cli/TerminalWindow.h"
#include "common/Abort.h"
#include "common/Error.h"
#include "common/FailureText.h"
#include "common/Utf.h"
#include "run/Button1Click.h"
#include "run/DefaultSaveFolder.h"

namespace fotomanta {
namespace {

constexpr const char* kUsage = "usage: fotomanta-cli [--list] [--open] ADDRESS [SAVE_FOLDER]\n";

constexpr const char* kHelp =
    "usage: fotomanta-cli [--list] [--open] ADDRESS [SAVE_FOLDER]\n"
    "\n"
    "Fetches the item page at ADDRESS, finds its main pictures and saves them as 1.jpg, 2.jpg, ...\n"
    "in a new folder 主图hh-mm-ss inside SAVE_FOLDER (default: the current directory).\n"
    "\n"
    "  --list   stop after finding the pictures: print their addresses, one a line;\n"
    "           no folder is created and no picture is fetched\n"
    "  --open   answer OK to the closing question, which opens SAVE_FOLDER in the file\n"
    "           manager (xdg-open, or the program named by FOTOMANTA_OPENER)\n"
    "  --help   show this text\n"
    "  --       end of options (for an ADDRESS that begins with -)\n"
    "\n"
    "ADDRESS and SAVE_FOLDER are UTF-8; any other argument is refused.\n"
    "\n"
    "Progress goes to stderr: a bar on a terminal, otherwise one line 'progress POSITION/MAX'\n"
    "for every change. The reminder and the closing question print their texts on stderr.\n"
    "\n"
    "Exit status:\n"
    "  0  the run finished (the last line on stdout is the run folder; with --list, the\n"
    "     addresses found)\n"
    "  1  a failure ended the run; its message is on stderr\n"
    "  2  ADDRESS was empty (the reminder), or the arguments were wrong (not UTF-8 included)\n";

struct Arguments {
    bool list = false;
    bool open = false;
    bool help = false;
    std::vector<std::string> positional;
};

// An argument that is not UTF-8 would reach the run with U+FFFD in place of its bytes, naming a
// folder or an address other than the one given.
bool IsUtf8(const std::string& text) {
    return Utf16ToUtf8(Utf8ToUtf16(text)) == text;
}

std::optional<Arguments> Parse(const std::vector<std::string>& arguments) {
    Arguments parsed;
    bool options = true;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--list") {
            parsed.list = true;
        } else if (options && argument == "--open") {
            parsed.open = true;
        } else if (options && (argument == "--help" || argument == "-h")) {
            parsed.help = true;
        } else if (options && argument.size() > 1 && argument.front() == '-') {
            return std::nullopt;
        } else {
            parsed.positional.push_back(argument);
        }
    }
    if (!parsed.help && (parsed.positional.empty() || parsed.positional.size() > 2))
        return std::nullopt;
    return parsed;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   bool errIsTerminal, const std::string& opener) {
    for (const std::string& argument : arguments) {
        if (!IsUtf8(argument)) {
            err << "fotomanta-cli: an argument is not UTF-8\n" << kUsage;
            return kExitUsage;
        }
    }
    const std::optional<Arguments> parsed = Parse(arguments);
    if (!parsed) {
        err << kUsage << "Try 'fotomanta-cli --help' for more.\n";
        return kExitUsage;
    }
    if (parsed->help) {
        out << kHelp;
        return kExitCompleted;
    }

    const std::u16string saveFolder =
        parsed->positional.size() > 1 ? Utf8ToUtf16(parsed->positional[1]) : DefaultSaveFolder();
    TerminalWindow window(Utf8ToUtf16(parsed->positional[0]), saveFolder, parsed->open, errIsTerminal, err);
    RunOptions options;
    options.stopAfterExtraction = parsed->list;
    if (!opener.empty()) {
        options.openFolder = [opener](void* owner, const std::u16string& folder) {
            OpenFolder(owner, folder, opener);
        };
    }

    RunResult result;
    try {
        result = Button1Click(window, options);
    } catch (const Error& error) {
        window.EndProgressLine();
        err << Utf16ToUtf8(FailureDisplayText(error.Message())) << '\n';
        return kExitFailure;
    } catch (const Abort&) {
        window.EndProgressLine();
        return kExitFailure;
    }
    window.EndProgressLine();

    switch (result.end) {
        case RunResult::End::Reminder:
            return kExitUsage;
        case RunResult::End::Extracted:
            for (const std::u16string& line : window.Links().Lines())
                out << Utf16ToUtf8(line) << '\n';
            return kExitCompleted;
        case RunResult::End::Completed:
            out << Utf16ToUtf8(result.runFolder) << '\n';
            return kExitCompleted;
    }
    return kExitFailure;
}

}  // namespace fotomanta
