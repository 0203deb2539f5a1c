#include "cli/CommandLineArguments.h"

#include <charconv>
#include <system_error>

#include "common/Utf.h"

namespace fotomanta {
namespace {

// An argument that is not UTF-8 would reach the run with U+FFFD in place of its bytes, naming a
// folder or an address other than the one given.
bool IsUtf8(const std::string& text) {
    return Utf16ToUtf8(Utf8ToUtf16(text)) == text;
}

// True when "--gallery" stands among the options: the other options of that mode count only then,
// so the designed command line reads exactly as it always has.
bool GalleryMode(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--")
            return false;
        if (argument == "--gallery")
            return true;
    }
    return false;
}

// The value of an option at `at` ("--name VALUE" or "--name=VALUE", "-i VALUE"); false when the
// argument is not that option. A missing value is a mistake.
bool TakeValue(const std::vector<std::string>& arguments, std::size_t& at, const std::string& name,
               const std::string& shortName, const std::string& what, std::string& value,
               CommandLineArguments& parsed) {
    const std::string& argument = arguments[at];
    if (argument.rfind(name + "=", 0) == 0) {
        value = argument.substr(name.size() + 1);
    } else if (argument == name || (!shortName.empty() && argument == shortName)) {
        if (at + 1 < arguments.size())
            value = arguments[++at];
        else
            value.clear();
    } else {
        return false;
    }
    if (value.empty())
        parsed.mistake = name + " needs " + what;
    return true;
}

// "2", "0.5": a number of seconds, none below 0 nor above a day.
bool ReadSeconds(const std::string& text, double& seconds) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos ||
        text.find('.') != text.rfind('.') || text == ".")
        return false;
    // A number too long for a double is out of range too, as far above a day as it is.
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, seconds);
    return failure == std::errc() && stop == end && seconds <= 86400;
}

// Takes an option of the gallery mode at `at`, and the value behind it; false when it is none.
bool TakeGalleryOption(const std::vector<std::string>& arguments, std::size_t& at,
                       CommandLineArguments& parsed) {
    const std::string& argument = arguments[at];
    std::string value;
    if (argument == "--gallery") {
    } else if (argument == "--variants") {
        parsed.variants = true;
    } else if (argument == "--details") {
        parsed.details = true;
    } else if (argument == "--video") {
        parsed.video = true;
    } else if (argument == "--all") {
        parsed.variants = true;
        parsed.details = true;
        parsed.video = true;
    } else if (argument == "--json") {
        parsed.json = true;
    } else if (TakeValue(arguments, at, "--cacert", "", "a FILE", parsed.cacert, parsed)) {
    } else if (TakeValue(arguments, at, "--input-file", "-i", "a FILE", value, parsed)) {
        parsed.inputFiles.push_back(value);
    } else if (TakeValue(arguments, at, "--error-file", "", "a FILE", parsed.errorFile, parsed)) {
    } else if (TakeValue(arguments, at, "--directory", "-d", "a FOLDER", parsed.directory, parsed)) {
    } else if (TakeValue(arguments, at, "--resolve", "", "HOST:PORT:ADDRESS", value, parsed)) {
        parsed.resolve.push_back(value);
    } else if (TakeValue(arguments, at, "--wait", "", "SECONDS", value, parsed)) {
        if (parsed.mistake.empty() && !ReadSeconds(value, parsed.waitSeconds))
            parsed.mistake = "--wait takes SECONDS from 0 to 86400, not '" + value + "'";
    } else {
        return false;
    }
    return true;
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
    const bool gallery = GalleryMode(arguments);
    parsed.gallery = gallery;
    for (const std::string& argument : arguments) {
        if (!IsUtf8(argument)) {
            parsed.mistake = "an argument is not UTF-8";
            return parsed;
        }
    }
    bool options = true;
    const std::string first = gallery ? "PAGE" : "ADDRESS";
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (options && argument == "--") {
            options = false;
        } else if (options && gallery && TakeGalleryOption(arguments, at, parsed)) {
            if (!parsed.mistake.empty())
                return parsed;
        } else if (options && TakeOption(argument, parsed)) {
        } else if (options && argument.size() > 1 && argument.front() == '-') {
            parsed.mistake = "unknown option '" + argument + "'";
            // A save folder or an address that begins with "-" lands here too; say how to pass one.
            if (argument.rfind("--", 0) != 0)
                parsed.hint = "put -- before " + std::string(gallery ? "a PAGE" : "an ADDRESS") +
                              " or SAVE_FOLDER that begins with -";
            return parsed;
        } else {
            parsed.positional.push_back(argument);
        }
    }
    if (parsed.help || parsed.version)
        return parsed;
    if (parsed.positional.empty() && parsed.inputFiles.empty()) {
        parsed.mistake = "missing " + first;
    } else if (parsed.positional.size() > 2 && !gallery) {
        parsed.mistake = "too many arguments";
    } else if (gallery && parsed.list && parsed.json) {
        parsed.mistake = "--list and --json cannot go together";
    } else if (parsed.positional.size() == 2 && parsed.positional[1].empty() && parsed.directory.empty()) {
        // The run folder would be made at the root of the file system: an unset shell variable.
        parsed.mistake = "SAVE_FOLDER is empty (leave it out to save into the current directory)";
    }
    return parsed;
}

}  // namespace fotomanta
