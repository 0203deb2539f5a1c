#include "cli/GalleryCommand.h"

#include <new>
#include <optional>

#include "cli/ConsoleOutput.h"
#include "cli/GalleryTerminal.h"
#include "cli/Interrupted.h"
#include "cli/Interruption.h"
#include "cli/TerminalWindow.h"
#include "common/Abort.h"
#include "common/Error.h"
#include "common/FailureText.h"
#include "common/Utf.h"
#include "platform/OpenFolder.h"
#include "platform/ReadWholeFile.h"
#include "run/GalleryRun.h"
#include "web/ClientSettings.h"

#ifndef FOTOMANTA_VERSION
#define FOTOMANTA_VERSION "unknown"
#endif

namespace fotomanta {
namespace {

TerminalShow ShowFor(const CommandLineArguments& parsed, const CommandLineConsole& console) {
    TerminalShow show;
    show.quiet = parsed.quiet;
    if (console.errColumns != nullptr) {
        show.progress = parsed.list ? TerminalShow::Progress::None : TerminalShow::Progress::StatusLine;
        show.columns = console.errColumns;
    }
    if (parsed.quiet || parsed.list)
        show.progress = TerminalShow::Progress::None;
    return show;
}

ClientSettings SettingsFor(const CommandLineArguments& parsed) {
    ClientSettings settings;
    settings.allowHttps = true;
    settings.extraAuthorityFile = parsed.cacert;
    settings.userAgent = "fotomanta/" FOTOMANTA_VERSION;
    return settings;
}

std::vector<std::u16string> PicturesToSave(FoundGallery found, bool variants) {
    std::vector<std::u16string> pictures = std::move(found.pictures);
    if (variants)
        pictures.insert(pictures.end(), found.options.begin(), found.options.end());
    return pictures;
}

std::string Lines(const std::vector<std::u16string>& pictures) {
    std::string lines;
    for (const std::u16string& picture : pictures)
        lines += Utf16ToUtf8(picture) + "\n";
    return lines;
}

// Ends a run that a failure stopped: its line, then where the pictures saved so far are.
int Failed(TerminalWindow& window, std::ostream& err, const std::string& line) {
    window.EndProgressLine();
    if (!line.empty())
        err << line + "\n" << std::flush;
    if (window.HasRunFolder())
        Say(err, window.SavedSummary());
    return kExitFailure;
}

// Checks what the user named, before anything is sent or made: PAGE, the --cacert file, and the
// client the file is read into. Gives the exit code of a usage mistake, or nothing.
std::optional<int> RefusedArguments(const CommandLineArguments& parsed, std::ostream& err,
                                    GalleryPageSource& page, std::optional<HttpClient>& http) {
    const auto refuse = [&](const std::string& mistake) {
        return RefuseArguments(err, mistake, "", kGalleryUsage);
    };
    try {
        page = ParseGalleryPage(Utf8ToUtf16(parsed.positional[0]));
    } catch (const Error& error) {
        return refuse(Utf16ToUtf8(error.Message()));
    }
    if (!parsed.cacert.empty()) {
        if (const std::u16string problem = FileReadProblem(Utf8ToUtf16(parsed.cacert)); !problem.empty())
            return refuse("the --cacert file " + parsed.cacert + " " + Utf16ToUtf8(problem));
    }
    try {
        http.emplace(SettingsFor(parsed));
    } catch (const Error& error) {
        // Only the certificate authority can be wrong here: a file that holds no certificate.
        return refuse(Utf16ToUtf8(error.Message()));
    }
    return std::nullopt;
}

}  // namespace

int RunGalleryCommand(const CommandLineArguments& parsed, const std::u16string& saveFolder,
                      const CommandLineConsole& console) {
    std::ostream& err = console.err;
    GalleryPageSource page;
    std::optional<HttpClient> http;
    if (const std::optional<int> refused = RefusedArguments(parsed, err, page, http))
        return *refused;

    Interruption interruption;
    TerminalWindow window(std::u16string(), saveFolder, ShowFor(parsed, console), err, &interruption);
    const std::string program = console.opener.empty() ? std::string(kDefaultFolderOpener) : console.opener;
    std::vector<std::u16string> pictures;
    GalleryRunResult result;
    try {
        if (page.kind == GalleryPageSource::Kind::Address)
            window.ShowFetching();
        pictures = PicturesToSave(LoadGallery(*http, page), parsed.variants);
        window.PageFetched(0);
        if (parsed.list) {
            window.EndProgressLine();
            return Deliver(console.out, err, Lines(pictures));
        }
        GalleryTerminal terminal(window, err, pictures);
        terminal.Begin();
        GalleryRunOptions options;
        options.observer = &terminal;
        result = SaveGallery(*http, pictures, saveFolder, options);
    } catch (const Interrupted& interrupted) {
        window.EndProgressLine();
        Say(err, "interrupted; " + window.SavedSummary());
        return 128 + interrupted.Signal();
    } catch (const Error& error) {
        // Unlike the designed run's, the gallery mode's failures are the program's own lines.
        const std::string text = Utf16ToUtf8(FailureDisplayText(error.Message()));
        return Failed(window, err,
                      "fotomanta-cli: " + (text.empty() ? "the run failed with an empty message" : text));
    } catch (const Abort&) {
        return Failed(window, err, "");
    } catch (const std::bad_alloc&) {
        return Failed(window, err, "fotomanta-cli: out of memory");
    } catch (const std::exception& failure) {
        return Failed(window, err, std::string("fotomanta-cli: ") + failure.what());
    }
    window.EndProgressLine();

    if (parsed.open && !OpenFolder(nullptr, result.runFolder, program))
        Say(err, "could not start '" + program + "' to open the run folder");
    const int delivered = Deliver(console.out, err, Utf16ToUtf8(result.runFolder) + "\n");
    if (result.failed == 0)
        return delivered;
    Say(err, window.SavedSummary() + "; " + std::to_string(result.failed) + " failed");
    return kExitFailure;
}

}  // namespace fotomanta
