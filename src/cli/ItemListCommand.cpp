#include "cli/ItemListCommand.h"

#include <chrono>
#include <new>
#include <optional>
#include <set>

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
#include "run/ItemReadAhead.h"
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
             HttpClient& http, ErrorFile& errorFile, const CommandLineConsole& console)
        : m_parsed(parsed),
          m_list(list),
          m_http(http),
          m_errorFile(errorFile),
          m_console(console),
          m_parts(PartsFor(parsed)),
          m_single(!list.many),
          m_saveFolder(saveFolder),
          m_run(saveFolder),
          m_terminal(GalleryShowFor(parsed, console), console.err, m_interruption,
                     static_cast<std::int32_t>(list.pages.size()), m_single) {}

    int Run() {
        try {
            for (std::size_t index = 0; index < m_list.pages.size(); ++index)
                Page(index, m_list.pages[index]);
        } catch (...) {
            return EndRaised();
        }
        return End();
    }

private:
    bool Saving() const { return !m_parsed.json && !m_parsed.list; }

    // One page, from its reading to its last picture; a failure of the page is the page's own,
    // while a failure to write (a full disk) ends the list.
    void Page(std::size_t index, const std::string& page) {
        m_terminal.PageStarted(static_cast<std::int32_t>(index), page);
        std::optional<LoadedItem> loaded;
        try {
            const GalleryPageSource source = ParseGalleryPage(Utf8ToUtf16(page));
            if (source.kind == GalleryPageSource::Kind::Address) {
                // The same item by its address: not even its page is fetched again.
                const ItemPage known = KnownByAddress(source);
                if (!known.item.empty() && Repeated(index, known, page))
                    return;
                if (m_fetched && m_parsed.waitSeconds > 0) {
                    m_terminal.Waiting(m_parsed.waitSeconds);
                    WaitBetweenPages(
                        std::chrono::milliseconds(static_cast<std::int64_t>(m_parsed.waitSeconds * 1000)),
                        nullptr);
                    m_terminal.Waiting(0);
                }
                m_fetched = true;
                m_terminal.FetchingPage();
            }
            if (m_ahead.Holds(index)) {
                loaded = m_ahead.Take();
            } else {
                // While the description is fetched, the connection for the pictures is opened, and
                // the pictures known already go out on it.
                loaded = LoadItem(m_http, source, m_parts, [this](const ItemPage& item) {
                    if (Saving())
                        m_http.ConnectAhead(item.gallery.front(),
                                            AddressesOf(PlanItemPictures(item, m_parts)));
                });
            }
        } catch (const Error& error) {
            const std::string reason = m_terminal.PageFailed(error.Message());
            if (m_parsed.json)
                Write(FailedPageJsonLine(page, reason));
            Record(page, reason);
            m_terminal.PageDone(false);
            return;
        }
        const ItemPage& item = loaded->page;
        std::string failure;
        if (!loaded->descriptionFailure.empty()) {
            failure = FailureReason(loaded->descriptionFailure);
            m_terminal.Say(failure);
        }
        if (Saving() && Repeated(index, item, page))
            return;
        // --json says so itself, with an empty list.
        if (m_parsed.variants && !m_parsed.json && item.options.empty())
            m_terminal.Say(NoOptionPicturesLine(page));

        if (!Saving()) {
            Write(m_parsed.json ? ItemJsonLine(page, item, failure)
                                : AddressLines(PlanItemPictures(item, m_parts)) + VideoLine(item, m_parts));
        } else {
            const std::string pictures = SavePictures(index, page, loaded);
            if (failure.empty())
                failure = pictures;
        }
        if (failure.empty()) {
            Done(index);
        } else {
            Record(page, failure);
            m_terminal.PageDone(false);
        }
    }

    // Saves the pictures of the page in `loaded`, which it empties once they are planned, and its
    // video when asked for: a single page's at the top of a new run folder, a list's in the item's
    // folder. Gives what failed of them (the pictures before the video, which is told as it fails),
    // or empty.
    std::string SavePictures(std::size_t index, const std::string& page, std::optional<LoadedItem>& loaded) {
        const std::vector<PlannedPicture> plan = PlanItemPictures(loaded->page, m_parts);
        const std::u16string video = std::move(loaded->page.video);
        m_terminal.BeginPictures(plan);
        std::u16string folder;
        if (m_single) {
            folder = m_runFolder = CreateGalleryRunFolder(m_saveFolder, LocalTime);
        } else {
            const auto number = static_cast<std::int32_t>(index) + 1;
            folder = m_run.CreateItemFolder(loaded->page, Utf8ToUtf16(page), number);
            m_runFolder = m_run.RunFolder();
        }
        m_terminal.RunFolderKnown(m_runFolder);
        // The page's value is no longer needed: only its plan stays while its pictures arrive.
        loaded.reset();
        ReadAhead(index + 1);
        GalleryRunOptions options;
        options.observer = &m_terminal;
        const SavedPictures saved = SaveItemPictures(m_http, plan, folder, options);
        m_picturesFailed += saved.failed;
        const std::string videoFailure = SaveVideoOf(m_http, video, m_parts, folder, page);
        if (!videoFailure.empty())
            m_terminal.Say(videoFailure);
        if (saved.failed == 0)
            return videoFailure;
        return FailureReason(Utf8ToUtf16(std::to_string(saved.failed) + " of " + std::to_string(plan.size()) +
                                         " pictures failed"));
    }

    // The item a page address names by its id= parameter, before its page is read; no id when none.
    static ItemPage KnownByAddress(const GalleryPageSource& source) {
        ItemPage known;
        known.item = ItemIdOfAddress(source.address);
        return known;
    }

    // Begins to read page `index` while the pictures of the page before arrive, where that loses
    // nothing: not when the pictures come one after another, nor for a page to be fetched after
    // a --wait, nor for an item known by its address to be taken already (which is not fetched).
    void ReadAhead(std::size_t index) {
        if (index >= m_list.pages.size() || m_http.FetchesInTurn())
            return;
        const std::string& page = m_list.pages[index];
        GalleryPageSource source;
        try {
            source = ParseGalleryPage(Utf8ToUtf16(page));
        } catch (const Error&) {
            return;  // told in its turn
        }
        if (source.kind == GalleryPageSource::Kind::Address) {
            const ItemPage known = KnownByAddress(source);
            if (m_parsed.waitSeconds > 0 ||
                (!known.item.empty() && !m_run.EarlierPage(known, Utf8ToUtf16(page)).empty()))
                return;
        }
        // The run's items change only once this page is taken, so the reading thread may read them.
        m_ahead.Start(index, source, m_parts, [this, name = Utf8ToUtf16(page)](const ItemPage& item) {
            return m_run.EarlierPage(item, name).empty();
        });
    }

    // True when the item was taken earlier in this run; says so. The page counts as saved when the
    // earlier one was saved whole, and as failed with it otherwise.
    bool Repeated(std::size_t index, const ItemPage& item, const std::string& page) {
        const std::string earlier = Utf16ToUtf8(m_run.EarlierPage(item, Utf8ToUtf16(page)));
        if (earlier.empty())
            return false;
        const std::string again = page + " is item " +
                                  (item.item.empty() ? std::string("") : Utf16ToUtf8(item.item) + " ") +
                                  "again";
        if (m_failedPages.count(earlier) == 0) {
            m_terminal.Say(again + ", saved from " + earlier + "; not saved twice");
            Done(index);
        } else {
            const std::string reason =
                FailureReason(Utf8ToUtf16(again + ", which failed from " + earlier + "; not tried twice"));
            m_terminal.Say(reason);
            Record(page, reason);
            m_terminal.PageDone(false);
        }
        return true;
    }

    void Done(std::size_t index) {
        m_terminal.PageDone(true);
        m_errorFile.Done(index);
    }

    void Record(const std::string& page, const std::string& reason) {
        m_failed.push_back({page, reason});
        m_failedPages.insert(page);
    }

    // The list's lines and JSON go out as each page is read, so that a reader can start at once.
    void Write(const std::string& text) {
        m_terminal.EndProgressLine();
        if (!m_outFailed && Deliver(m_console.out, m_console.err, text) != kExitCompleted)
            m_outFailed = true;
    }

    std::string Summary() const {
        if (!Saving())
            return std::to_string(m_terminal.PagesDone()) + " of " + std::to_string(m_list.pages.size()) +
                   " pages read";
        return m_terminal.SavedSummary();
    }

    int End() {
        m_terminal.EndProgressLine();
        std::ostream& err = m_console.err;
        int exit = m_outFailed ? kExitFailure : kExitCompleted;
        if (Saving() && !m_runFolder.empty()) {
            const std::string program =
                m_console.opener.empty() ? std::string(kDefaultFolderOpener) : m_console.opener;
            if (m_parsed.open && !OpenFolder(nullptr, m_runFolder, program))
                Say(err, "could not start '" + program + "' to open the run folder");
            exit = std::max(exit, Deliver(m_console.out, err, Utf16ToUtf8(m_runFolder) + "\n"));
        }
        if (m_single) {
            // One page's failure is told as it comes; only failed pictures are summed up.
            if (m_picturesFailed != 0)
                Say(err, m_terminal.SavedSummary() + "; " + std::to_string(m_picturesFailed) + " failed");
            return m_failed.empty() ? exit : kExitFailure;
        }
        if (m_failed.empty()) {
            if (!m_parsed.quiet && Saving())
                Say(err, Summary());
            return exit;
        }
        Say(err, Summary() + "; " + std::to_string(m_failed.size()) + " failed");
        for (const FailedPage& failed : m_failed)
            Say(err, FailureLine(failed.page, failed.reason));
        return kExitFailure;
    }

    // Ends a list that a failure or a signal stopped (call it only inside a catch block). The error
    // file holds the page under way and those after it already.
    int EndRaised() {
        std::ostream& err = m_console.err;
        m_terminal.EndProgressLine();
        try {
            throw;
        } catch (const Interrupted& interrupted) {
            Say(err, "interrupted; " + m_terminal.SavedSummary());
            return 128 + interrupted.Signal();
        } catch (const Error& error) {
            if (m_single)
                m_terminal.PageFailed(error.Message());
            else
                Say(err, FailureReason(error.Message()));
        } catch (const Abort&) {
        } catch (const std::bad_alloc&) {
            Say(err, "out of memory");
        } catch (const std::exception& failure) {
            Say(err, failure.what());
        }
        if (!m_single || !m_runFolder.empty())
            Say(err, m_terminal.SavedSummary());
        return kExitFailure;
    }

    const CommandLineArguments& m_parsed;
    const PageList& m_list;
    HttpClient& m_http;
    ErrorFile& m_errorFile;
    const CommandLineConsole& m_console;
    ItemParts m_parts;
    bool m_single;
    std::u16string m_saveFolder;
    ItemListRun m_run;
    std::u16string m_runFolder;
    Interruption m_interruption;
    ListTerminal m_terminal;
    std::vector<FailedPage> m_failed;
    std::set<std::string> m_failedPages;
    std::int32_t m_picturesFailed = 0;
    bool m_fetched = false;
    bool m_outFailed = false;
    // Last, so that a page still being read ahead stops before the rest goes.
    ItemReadAhead m_ahead{m_http};
};

}  // namespace

int RunItemListCommand(const CommandLineArguments& parsed, const PageList& list,
                       const std::u16string& saveFolder, HttpClient& http, ErrorFile& errorFile,
                       const CommandLineConsole& console) {
    ListLoop loop(parsed, list, saveFolder, http, errorFile, console);
    return loop.Run();
}

}  // namespace fotomanta
