#include "cli/CommandLine.h"

#include <new>

#include "cli/CommandLineArguments.h"
#include "cli/ConsoleOutput.h"
#include "cli/FailedRun.h"
#include "cli/GalleryCommand.h"
#include "cli/Interruption.h"
#include "cli/TerminalWindow.h"
#include "common/Utf.h"
#include "platform/OpenFolder.h"
#include "run/Button1Click.h"
#include "run/DefaultSaveFolder.h"

#ifndef FOTOMANTA_VERSION
#define FOTOMANTA_VERSION "unknown"
#endif

namespace fotomanta {
namespace {

constexpr const char* kUsage = "usage: fotomanta-cli [-q] [--list] [--open] ADDRESS [SAVE_FOLDER]\n";

constexpr const char* kHelp =
    "usage: fotomanta-cli [-q] [--list] [--open] ADDRESS [SAVE_FOLDER]\n"
    "       fotomanta-cli --gallery [-q] [--list | --json] [--open] [--variants]\n"
    "                     [--details] [--video] [--all] [--cacert FILE]\n"
    "                     [--resolve HOST:PORT:ADDRESS] [-i FILE] [--error-file FILE]\n"
    "                     [--wait SECONDS] [-d FOLDER] PAGE... [SAVE_FOLDER]\n"
    "\n"
    "Fetches the item page at ADDRESS, finds its main pictures and saves them as\n"
    "1.jpg, 2.jpg, ... in a new folder 主图hh-mm-ss inside SAVE_FOLDER (default: the\n"
    "current directory); the last line on stdout is that folder.\n"
    "\n"
    "  --list       stop after finding the pictures: print their addresses, one a\n"
    "               line; no folder is created and no picture is fetched\n"
    "  --open       answer OK to the closing question, which opens SAVE_FOLDER in\n"
    "               the file manager: xdg-open, or the program in FOTOMANTA_OPENER\n"
    "  -q, --quiet  no progress, no closing question; failures and warnings stay\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n"
    "  --           end of options, for an ADDRESS or SAVE_FOLDER that begins with -\n"
    "\n"
    "ADDRESS and SAVE_FOLDER are UTF-8; an empty SAVE_FOLDER is refused.\n"
    "\n"
    "Progress goes to stderr. On a terminal one status line shows the page fetch,\n"
    "then the pictures saved, the bytes received and the rate (nothing with --list);\n"
    "otherwise one line 'progress POSITION/MAX' for every value of the run's bar.\n"
    "The reminder and the closing question print their texts on stderr.\n"
    "\n"
    "Ctrl-C lets a picture file being written be completed, then ends the run; a\n"
    "picture not yet received whole is never written. A second Ctrl-C ends at once.\n"
    "\n"
    "With --gallery, PAGE is an http:// or https:// address or a page saved from\n"
    "the browser (a path or a file:// address). The item's gallery is found in the\n"
    "page's own picture list or its thumbnails and saved full size as 1.jpg, 2.png,\n"
    "... (named by the bytes; picture n is always n.*) in a new folder 主图hh-mm-ss\n"
    "(主图hh-mm-ss (2) when a run of the same second has it); a picture that fails\n"
    "is told and the run goes on, and then ends with status 1.\n"
    "  --variants     also each option's picture by its name, in a folder per\n"
    "                 option list: 颜色分类/红色.jpg\n"
    "  --details      also the description's pictures: 详情/1.jpg, 2.jpg, ...\n"
    "  --video        also the item's main video, where the page names one:\n"
    "                 主图视频.mp4\n"
    "  --all          --variants, --details and --video\n"
    "  --list         print the pictures' full addresses, one a line; nothing saved\n"
    "  --json         print one JSON object a line for each page (page, shop, item,\n"
    "                 title, gallery, options, description, video, and\n"
    "                 description_error when the description failed; page and\n"
    "                 error for a page that failed); nothing saved\n"
    "  --open         open the run folder in the file manager at the end\n"
    "  --cacert FILE  trust one more certificate authority (PEM) for https\n"
    "  --resolve HOST:PORT:ADDRESS\n"
    "                 connect to ADDRESS for HOST:PORT, as curl's; the certificate\n"
    "                 is still checked for HOST; IPv6 in brackets; repeatable\n"
    "  -d, --directory FOLDER\n"
    "                 save into FOLDER; every other argument is a PAGE\n"
    "  -i, --input-file FILE\n"
    "                 read pages from FILE, one a line (- is stdin; a byte-order\n"
    "                 mark and CR line ends are read, blank lines and lines that\n"
    "                 begin with # are skipped)\n"
    "  --error-file FILE\n"
    "                 keep in FILE, one a line, the pages that failed or were not\n"
    "                 reached, whatever ends the run (Ctrl-C included), for -i FILE;\n"
    "                 FILE is replaced whole, so it may be the -i file itself\n"
    "  --wait SECONDS pause between fetched pages, 0 to 86400 (default 0)\n"
    "Without -d the last of several arguments is SAVE_FOLDER when it names an\n"
    "existing folder; an address or a name that ends in .htm or .html is a PAGE,\n"
    "and a last argument that is neither a PAGE nor a folder is refused. Several\n"
    "pages make one run folder with a folder per item, '<item id> <title>'. A page\n"
    "that fails is told and the list goes on; the end says how many were saved.\n"
    "Sent: the page, when it is an address; with --details, --all or --json, the\n"
    "description's address when the page holds no description pictures; the\n"
    "pictures when they are saved (never with --list or --json). Nothing else.\n"
    "Progress lines count the pictures done: 'progress DONE/COUNT'; in a list each\n"
    "page's lines follow a line 'page N/COUNT PAGE'.\n"
    "\n"
    "Exit status:\n"
    "  0    the run finished (with --list: the addresses were printed)\n"
    "  1    a failure ended the run (its message is on stderr), or stdout could not\n"
    "       be written\n"
    "  2    ADDRESS was empty (the reminder), or the arguments were wrong\n"
    "  130  Ctrl-C (SIGINT) ended the run\n"
    "  143  SIGTERM ended the run\n";

TerminalShow ShowFor(const CommandLineArguments& parsed, const CommandLineConsole& console) {
    TerminalShow show;
    show.answerOk = parsed.open;
    show.quiet = parsed.quiet;
    if (console.errColumns != nullptr) {
        // A list is printed whole at the end and its fetch is all there is: no line to draw for it.
        show.progress = parsed.list ? TerminalShow::Progress::None : TerminalShow::Progress::StatusLine;
        show.columns = console.errColumns;
    }
    if (parsed.quiet)
        show.progress = TerminalShow::Progress::None;
    return show;
}

int Download(const CommandLineArguments& parsed, const std::u16string& saveFolder,
             const CommandLineConsole& console) {
    std::ostream& err = console.err;
    const std::u16string address = Utf8ToUtf16(parsed.positional[0]);
    Interruption interruption;
    TerminalWindow window(address, saveFolder, ShowFor(parsed, console), err, &interruption);

    const std::string program = console.opener.empty() ? std::string(kDefaultFolderOpener) : console.opener;
    bool openerStarted = true;
    RunOptions options;
    options.stopAfterExtraction = parsed.list;
    options.observer = &window;
    options.openFolder = [&](void* owner, const std::u16string& folder) {
        openerStarted = OpenFolder(owner, folder, program);
    };

    RunResult result;
    try {
        if (!address.empty())
            window.ShowFetching();
        result = Button1Click(window, options);
    } catch (...) {
        // The run's own message, as the failure box shows it, on a line of its own; an empty one
        // keeps its empty line, and a note says that this is all the run said.
        return EndRaisedRun(window, err, [](const std::string& message) {
            return message.empty() ? "\nfotomanta-cli: the run failed with an empty message" : message;
        });
    }
    window.EndProgressLine();

    switch (result.end) {
        case RunResult::End::Reminder:
            return kExitUsage;
        case RunResult::End::Extracted: {
            std::string lines;
            for (const std::u16string& line : window.Links().Lines())
                lines += Utf16ToUtf8(line) + "\n";
            return Deliver(console.out, err, lines);
        }
        case RunResult::End::Completed:
            if (!parsed.open && !parsed.quiet)
                Say(err, "the save folder was not opened (--open opens it)");
            if (parsed.open && !openerStarted)
                Say(err, "could not start '" + program + "' to open the save folder");
            return Deliver(console.out, err, Utf16ToUtf8(result.runFolder) + "\n");
    }
    return kExitFailure;
}

int RunUnguarded(const std::vector<std::string>& arguments, const CommandLineConsole& console) {
    const CommandLineArguments parsed = ParseCommandLine(arguments);
    if (!parsed.mistake.empty())
        return RefuseArguments(console.err, parsed.mistake, parsed.hint,
                               parsed.gallery ? kGalleryUsage : kUsage);
    if (parsed.help)
        return Deliver(console.out, console.err, kHelp);
    if (parsed.version)
        return Deliver(console.out, console.err, "fotomanta-cli " FOTOMANTA_VERSION "\n");

    if (parsed.gallery)
        return RunGalleryCommand(parsed, console);
    std::u16string saveFolder;
    if (parsed.positional.size() > 1) {
        saveFolder = Utf8ToUtf16(parsed.positional[1]);
    } else if (!parsed.list) {
        // An empty folder would put the run folder at the root of the file system.
        saveFolder = DefaultSaveFolder();
        if (saveFolder.empty()) {
            Say(console.err, "the current directory no longer exists; give a SAVE_FOLDER");
            return kExitUsage;
        }
    }
    return Download(parsed, saveFolder, console);
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, const CommandLineConsole& console) {
    try {
        return RunUnguarded(arguments, console);
    } catch (const std::bad_alloc&) {
        Say(console.err, "out of memory");
    } catch (const std::exception& failure) {
        Say(console.err, failure.what());
    }
    return kExitFailure;
}

}  // namespace fotomanta
