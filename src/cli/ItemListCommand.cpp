#include "cli/ItemListCommand.h"

#include <chrono>
#include <new>
#include <optional>

#include "cli/ConsoleOutput.h"
#include "cli/FailureReason.h"
#include "cli/GalleryChoices.h"
#include "cli/Interrupted.h"
#include "cli/Interruption.h"
#include "cli/ItemJson.h"
#include "cli/ListTerminal.h"
#include "common/Abort.h"
#include "common/Error.h"
#include "common/Utf.h"
#include "platform/OpenFolder.h"
#include "run/ItemListRun.h"
#include "run/ItemRun.h"

namespace fotomanta {
namespace {

// A page that failed, wholly or in part, and why.
struct FailedPage {
    std::string page;
    std::string reason;
};

// "PAGE: REASON", or the reason alone when it names the page already ("PAGE … does not exist").
std::string FailureLine(const std::string& page, const std::string& reason) {
    return reason.find(page) != std::string::npos ? reason : page + ": " + reason;
}

class ListLoop {
public:
    ListLoop(const CommandLineArguments& parsed, const PageList& list, const std::u16string& saveFolder,
             HttpClient& http, std::ostream* errorFile, const CommandLineConsole& console)
        : m_parsed(parsed),
          m_list(list),
          m_http(http),
          m_errorFile(errorFile),
          m_console(console),
          m_parts(PartsFor(parsed)),
          m_run(saveFolder),
          m_terminal(GalleryShowFor(parsed, console), console.err, m_interruption,
                     static_cast<std::int32_t>(list.pages.size())) {}

    int Run() {
        try {
            for (std::size_t index = 0; index < m_list.pages.size(); ++index)
                Page(static_cast<std::int32_t>(index), m_list.pages[index]);
        } catch (...) {
            return EndRaised();
        }
        return End();
    }

private:
    // One page, from its reading to its last picture; a failure of the page is the page's own,
    // while a failure to write (a full disk) ends the list.
    void Page(std::int32_t index, const std::string& page) {
        m_terminal.PageStarted(index, page);
        std::optional<LoadedItem> loaded;
        try {
            const GalleryPageSource source = ParseGalleryPage(Utf8ToUtf16(page));
            if (source.kind == GalleryPageSource::Kind::Address) {
                // The same item by its address: not even its page is fetched again.
                ItemPage known;
                known.item = ItemIdOfAddress(source.address);
                if (!known.item.empty() && Repeated(known, page))
                    return;
                if (m_fetched && m_parsed.waitSeconds > 0) {
                    m_terminal.Waiting(m_parsed.waitSeconds);
                    WaitBetweenPages(
                        std::chrono::milliseconds(static_cast<std::int64_t>(m_parsed.waitSeconds * 1000)),
                        nullptr);
                    m_terminal.Waiting(0);
                }
                m_fetched = true;
            }
            loaded = LoadItem(m_http, source, m_parts);
        } catch (const Error& error) {
            Fail(page, FailureReason(error.Message()));
            m_terminal.PageDone(false);
            return;
        }
        const ItemPage& item = loaded->page;
        std::string failure;
        if (!loaded->descriptionFailure.empty()) {
            failure = FailureReason(loaded->descriptionFailure);
            m_terminal.Say(failure);
        }
        const bool saving = !m_parsed.json && !m_parsed.list;
        if (saving && Repeated(item, page))
            return;
        // --json says so itself, with an empty list.
        if (m_parsed.variants && !m_parsed.json && item.options.empty())
            m_terminal.Say(NoOptionPicturesLine(page));

        if (!saving) {
            Write(m_parsed.json ? ItemJsonLine(page, item)
                                : AddressLines(PlanItemPictures(item, m_parts)) + VideoLine(item, m_parts));
        } else {
            const std::u16string folder = m_run.CreateItemFolder(item, Utf8ToUtf16(page), index + 1);
            m_terminal.RunFolderKnown(m_run.RunFolder());
            const std::vector<PlannedPicture> plan = PlanItemPictures(item, m_parts);
            const std::u16string video = item.video;
            // The page's value is no longer needed: only its plan stays while its pictures arrive.
            loaded.reset();
            m_terminal.BeginPictures(plan);
            GalleryRunOptions options;
            options.observer = &m_terminal;
            const SavedPictures saved = SaveItemPictures(m_http, plan, folder, options);
            if (saved.failed != 0 && failure.empty())
                failure =
                    std::to_string(saved.failed) + " of " + std::to_string(plan.size()) + " pictures failed";
            if (std::string videoFailure = SaveVideoOf(m_http, video, m_parts, folder, page);
                !videoFailure.empty()) {
                m_terminal.Say(videoFailure);
                if (failure.empty())
                    failure = std::move(videoFailure);
            }
        }
        if (failure.empty()) {
            m_terminal.PageDone(true);
        } else {
            Record(page, failure);
            m_terminal.PageDone(false);
        }
    }

    // True when the item was taken earlier in this run; says so.
    bool Repeated(const ItemPage& item, const std::string& page) {
        const std::u16string earlier = m_run.EarlierPage(item, Utf8ToUtf16(page));
        if (earlier.empty())
            return false;
        m_terminal.Say(page + " is item " +
                       (item.item.empty() ? std::string("") : Utf16ToUtf8(item.item) + " ") +
                       "again, saved from " + Utf16ToUtf8(earlier) + "; not saved twice");
        // The item is in the run folder: the page counts as saved.
        m_terminal.PageDone(true);
        return true;
    }

    void Fail(const std::string& page, const std::string& reason) {
        m_terminal.Say(FailureLine(page, reason));
        Record(page, reason);
    }

    void Record(const std::string& page, const std::string& reason) {
        m_failed.push_back({page, reason});
        if (m_errorFile != nullptr)
            *m_errorFile << page << '\n' << std::flush;
    }

    // The list's lines and JSON go out as each page is read, so that a reader can start at once.
    void Write(const std::string& text) {
        m_terminal.EndProgressLine();
        m_console.out << text << std::flush;
        if (!m_console.out)
            m_outFailed = true;
    }

    std::string Summary() const {
        if (m_parsed.json || m_parsed.list)
            return std::to_string(m_terminal.PagesDone()) + " of " + std::to_string(m_list.pages.size()) +
                   " pages read";
        return m_terminal.SavedSummary();
    }

    int End() {
        m_terminal.EndProgressLine();
        std::ostream& err = m_console.err;
        int exit = kExitCompleted;
        if (m_outFailed)
            exit = Deliver(m_console.out, err, "");
        const bool saving = !m_parsed.json && !m_parsed.list;
        if (saving && !m_run.RunFolder().empty()) {
            const std::string program =
                m_console.opener.empty() ? std::string(kDefaultFolderOpener) : m_console.opener;
            if (m_parsed.open && !OpenFolder(nullptr, m_run.RunFolder(), program))
                Say(err, "could not start '" + program + "' to open the run folder");
            exit = std::max(exit, Deliver(m_console.out, err, Utf16ToUtf8(m_run.RunFolder()) + "\n"));
        }
        if (m_failed.empty()) {
            if (!m_parsed.quiet && saving)
                Say(err, Summary());
            return exit;
        }
        Say(err, Summary() + "; " + std::to_string(m_failed.size()) + " failed");
        for (const FailedPage& failed : m_failed)
            Say(err, FailureLine(failed.page, failed.reason));
        return kExitFailure;
    }

    // Ends a list that a failure or a signal stopped (call it only inside a catch block).
    int EndRaised() {
        std::ostream& err = m_console.err;
        m_terminal.EndProgressLine();
        try {
            throw;
        } catch (const Interrupted& interrupted) {
            Say(err, "interrupted; " + m_terminal.SavedSummary());
            return 128 + interrupted.Signal();
        } catch (const Error& error) {
            Say(err, FailureReason(error.Message()));
        } catch (const Abort&) {
        } catch (const std::bad_alloc&) {
            Say(err, "out of memory");
        } catch (const std::exception& failure) {
            Say(err, failure.what());
        }
        Say(err, m_terminal.SavedSummary());
        return kExitFailure;
    }

    const CommandLineArguments& m_parsed;
    const PageList& m_list;
    HttpClient& m_http;
    std::ostream* m_errorFile;
    const CommandLineConsole& m_console;
    ItemParts m_parts;
    ItemListRun m_run;
    Interruption m_interruption;
    ListTerminal m_terminal;
    std::vector<FailedPage> m_failed;
    bool m_fetched = false;
    bool m_outFailed = false;
};

}  // namespace

int RunItemListCommand(const CommandLineArguments& parsed, const PageList& list,
                       const std::u16string& saveFolder, HttpClient& http, std::ostream* errorFile,
                       const CommandLineConsole& console) {
    ListLoop loop(parsed, list, saveFolder, http, errorFile, console);
    return loop.Run();
}

}  // namespace fotomanta
