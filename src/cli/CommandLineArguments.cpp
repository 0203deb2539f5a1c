#include "cli/CommandLineArguments.h"

#include "common/Utf.h"

namespace fotomanta {
namespace {

// An argument that is not UTF-8 would reach the run with U+FFFD in place of its bytes, naming a
// folder or an address other than the one given.
bool IsUtf8(const std::string& text) {
    return Utf16ToUtf8(Utf8ToUtf16(text)) == text;
}

// Sets the flag that `argument` names; false when it names none.
bool TakeOption(const std::string& argument, CommandLineArguments& parsed) {
    if (argument == "--list") {
        parsed.list = true;
    } else if (argument == "--open") {
        parsed.open = true;
    } else if (argument == "-q" || argument == "--quiet") {
        parsed.quiet = true;
    } else if (argument == "-h" || argument == "--help") {
        parsed.help = true;
    } else if (argument == "--version") {
        parsed.version = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace

CommandLineArguments ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLineArguments parsed;
    for (const std::string& argument : arguments) {
        if (!IsUtf8(argument)) {
            parsed.mistake = "an argument is not UTF-8";
            return parsed;
        }
    }
    bool options = true;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && TakeOption(argument, parsed)) {
        } else if (options && argument.size() > 1 && argument.front() == '-') {
            parsed.mistake = "unknown option '" + argument + "'";
            // A save folder or an address that begins with "-" lands here too; say how to pass one.
            if (argument.rfind("--", 0) != 0)
                parsed.hint = "put -- before an ADDRESS or SAVE_FOLDER that begins with -";
            return parsed;
        } else {
            parsed.positional.push_back(argument);
        }
    }
    if (parsed.help || parsed.version)
        return parsed;
    if (parsed.positional.empty()) {
        parsed.mistake = "missing ADDRESS";
    } else if (parsed.positional.size() > 2) {
        parsed.mistake = "too many arguments";
    } else if (parsed.positional.size() == 2 && parsed.positional[1].empty()) {
        // The run folder would be made at the root of the file system: an unset shell variable.
        parsed.mistake = "SAVE_FOLDER is empty (leave it out to save into the current directory)";
    }
    return parsed;
}

}  // namespace fotomanta
