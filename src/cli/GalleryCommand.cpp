#include "cli/GalleryCommand.h"

#include <iostream>
#include <optional>

#include "cli/ConsoleOutput.h"
#include "cli/ErrorFile.h"
#include "cli/ItemListCommand.h"
#include "cli/PageList.h"
#include "cli/ResolveArgument.h"
#include "common/Error.h"
#include "common/Utf.h"
#include "platform/ReadWholeFile.h"
#include "run/DefaultSaveFolder.h"
#include "web/ClientSettings.h"

#ifndef FOTOMANTA_VERSION
#define FOTOMANTA_VERSION "unknown"
#endif

namespace fotomanta {
namespace {

// The client's settings from the command line; a --resolve that is no HOST:PORT:ADDRESS is a
// mistake, told before anything is sent.
std::string SettingsFor(const CommandLineArguments& parsed, ClientSettings& settings) {
    settings.allowHttps = true;
    settings.extraAuthorityFile = parsed.cacert;
    settings.userAgent = "fotomanta/" FOTOMANTA_VERSION;
    for (const std::string& text : parsed.resolve) {
        ResolveEntry entry;
        if (std::string mistake = ParseResolveArgument(text, entry); !mistake.empty())
            return mistake;
        settings.resolve.push_back(std::move(entry));
    }
    return {};
}

// Checks what the user named, before anything is sent or made: the --cacert file, --resolve, and
// the client the file is read into. Gives the mistake, or empty.
std::string RefusedSettings(const CommandLineArguments& parsed, std::optional<HttpClient>& http) {
    if (!parsed.cacert.empty()) {
        if (const std::u16string problem = FileReadProblem(Utf8ToUtf16(parsed.cacert)); !problem.empty())
            return "the --cacert file " + parsed.cacert + " " + Utf16ToUtf8(problem);
    }
    ClientSettings settings;
    if (std::string mistake = SettingsFor(parsed, settings); !mistake.empty())
        return mistake;
    try {
        http.emplace(settings);
    } catch (const Error& error) {
        // Only the certificate authority can be wrong here: a file that holds no certificate.
        return Utf16ToUtf8(error.Message());
    }
    return {};
}

}  // namespace

int RunGalleryCommand(const CommandLineArguments& parsed, const CommandLineConsole& console) {
    std::ostream& err = console.err;
    PageList list;
    if (const std::string mistake = ReadPageList(parsed, std::cin, list); !mistake.empty())
        return RefuseArguments(err, mistake, "", kGalleryUsage);

    std::u16string saveFolder = Utf8ToUtf16(list.saveFolder);
    if (saveFolder.empty() && !parsed.list && !parsed.json) {
        // An empty folder would put the run folder at the root of the file system.
        saveFolder = DefaultSaveFolder();
        if (saveFolder.empty()) {
            Say(err, "the current directory no longer exists; give a SAVE_FOLDER");
            return kExitUsage;
        }
    }

    std::optional<HttpClient> http;
    if (const std::string mistake = RefusedSettings(parsed, http); !mistake.empty())
        return RefuseArguments(err, mistake, "", kGalleryUsage);

    ErrorFile errorFile(parsed.errorFile, list.pages);
    if (const std::string mistake = errorFile.Begin(); !mistake.empty())
        return RefuseArguments(err, mistake, "", kGalleryUsage);
    return RunItemListCommand(parsed, list, saveFolder, *http, errorFile, console);
}

}  // namespace fotomanta
