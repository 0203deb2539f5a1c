#include "cli/GalleryCommand.h"

#include <fstream>
#include <iostream>
#include <optional>

#include "cli/ConsoleOutput.h"
#include "cli/FailedRun.h"
#include "cli/FailureReason.h"
#include "cli/GalleryChoices.h"
#include "cli/GalleryTerminal.h"
#include "cli/Interruption.h"
#include "cli/ItemJson.h"
#include "cli/ItemListCommand.h"
#include "cli/PageList.h"
#include "cli/ResolveArgument.h"
#include "cli/TerminalWindow.h"
#include "common/Error.h"
#include "common/Utf.h"
#include "platform/OpenFolder.h"
#include "platform/ReadWholeFile.h"
#include "run/DefaultSaveFolder.h"
#include "run/GalleryRun.h"
#include "run/ItemRun.h"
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
    settings.parallelMax = parsed.parallelMax;
    settings.offerHttp2 = !parsed.http11;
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

// One page: its pictures straight into the run folder, its list, or its JSON line.
int RunOnePage(const CommandLineArguments& parsed, const std::string& pageText,
               const std::u16string& saveFolder, HttpClient& http, const CommandLineConsole& console) {
    std::ostream& err = console.err;
    GalleryPageSource page;
    try {
        page = ParseGalleryPage(Utf8ToUtf16(pageText));
    } catch (const Error& error) {
        return RefuseArguments(err, Utf16ToUtf8(error.Message()), "", kGalleryUsage);
    }

    Interruption interruption;
    TerminalWindow window(std::u16string(), saveFolder, GalleryShowFor(parsed, console), err, &interruption);
    const std::string program = console.opener.empty() ? std::string(kDefaultFolderOpener) : console.opener;
    const ItemParts parts = PartsFor(parsed);
    std::vector<PlannedPicture> plan;
    std::u16string runFolder;
    std::u16string descriptionFailure;
    SavedPictures saved;
    try {
        if (page.kind == GalleryPageSource::Kind::Address)
            window.ShowFetching();
        LoadedItem loaded = LoadItem(http, page, parts);
        window.PageFetched(0);
        descriptionFailure = std::move(loaded.descriptionFailure);
        if (!descriptionFailure.empty()) {
            window.EndProgressLine();
            Say(err, FailureReason(descriptionFailure));
        }
        if (parsed.variants && !parsed.json && loaded.page.options.empty()) {
            window.EndProgressLine();
            Say(err, NoOptionPicturesLine(pageText));
        }
        if (parsed.json || parsed.list) {
            window.EndProgressLine();
            const std::string text = parsed.json ? ItemJsonLine(pageText, loaded.page)
                                                 : AddressLines(PlanItemPictures(loaded.page, parts));
            const int delivered = Deliver(console.out, err, text);
            return delivered != kExitCompleted || descriptionFailure.empty() ? delivered : kExitFailure;
        }
        plan = PlanItemPictures(loaded.page, parts);
        std::vector<std::u16string> addresses;
        for (const PlannedPicture& picture : plan)
            addresses.push_back(picture.address);
        loaded = {};
        GalleryTerminal terminal(window, err, addresses);
        terminal.Begin();
        runFolder = CreateGalleryRunFolder(saveFolder, LocalTime);
        terminal.RunFolderCreated(runFolder);
        GalleryRunOptions options;
        options.observer = &terminal;
        saved = SaveItemPictures(http, plan, runFolder, options);
    } catch (...) {
        // Unlike the designed run's, the gallery mode's failures are the program's own lines.
        return EndRaisedRun(window, err, [](const std::string& message) {
            return "fotomanta-cli: " + (message.empty() ? "the run failed with an empty message" : message);
        });
    }
    window.EndProgressLine();

    if (parsed.open && !OpenFolder(nullptr, runFolder, program))
        Say(err, "could not start '" + program + "' to open the run folder");
    const int delivered = Deliver(console.out, err, Utf16ToUtf8(runFolder) + "\n");
    if (saved.failed != 0)
        Say(err, window.SavedSummary() + "; " + std::to_string(saved.failed) + " failed");
    if (delivered != kExitCompleted || saved.failed != 0 || !descriptionFailure.empty())
        return kExitFailure;
    return kExitCompleted;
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

    std::ofstream errorFile;
    if (!parsed.errorFile.empty()) {
        errorFile.open(parsed.errorFile, std::ios::binary | std::ios::trunc);
        if (!errorFile)
            return RefuseArguments(err, "the --error-file " + parsed.errorFile + " cannot be written", "",
                                   kGalleryUsage);
    }

    if (!list.many) {
        const int exit = RunOnePage(parsed, list.pages.front(), saveFolder, *http, console);
        // A page that failed goes to the error file, so that -i can try it again.
        if (exit != kExitCompleted && exit != kExitUsage && errorFile.is_open())
            errorFile << list.pages.front() << '\n' << std::flush;
        return exit;
    }
    return RunItemListCommand(parsed, list, saveFolder, *http, errorFile.is_open() ? &errorFile : nullptr,
                              console);
}

}  // namespace fotomanta
