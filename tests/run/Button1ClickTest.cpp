/*
 * Runs Button1Click against a scripted site, a fake window and a real temporary folder, and checks
 * the calls on the window, the files on disk and the message of a failed run. A test queues its
 * answers with Serve and then calls Run or FailureOfRun, whose fixed clock makes the name of the
 * run folder predictable. The client and the window live as long as the test, so the log, the list
 * and the bar carry over between runs. A test with several runs therefore clears what it compares
 * and gives each run its own time, or removes the folder of the earlier one.
 */
#include "run/Button1Click.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <thread>
#include <utility>

#include "common/Error.h"
#include "common/Utf.h"
#include "platform/FileFaults.h"
#include "support/FakeWindow.h"
#include "support/FolderFiles.h"
#include "support/RunSite.h"
#include "support/TempDir.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

using test::Files;
using test::FilesIn;
using test::NoBody;
using test::NotFound;
using test::Ok;
using test::ReadFile;
using test::Redirect;
using test::Reply;

// The log entry of the closing question, with title, text and flags joined by bars. Asked compares
// the whole entry, so a change in one of the three parts makes it answer false.
const std::string kCompletionBox = "MessageBox 确认|图片下载完毕，是否打开|" + std::to_string(kMbQuestion);

// Sets the errno for making a folder and leaves the other faults at their defaults, which inject
// nothing.
FileFaults DirectoryFault(int errnoValue) {
    FileFaults faults;
    faults.directoryErrno = errnoValue;
    return faults;
}

// `at` counts the file creations from 1: CreateFault(2, EACCES) lets 1.jpg through and refuses
// 2.jpg.
FileFaults CreateFault(int at, int errnoValue) {
    FileFaults faults;
    faults.createAt = at;
    faults.createErrno = errnoValue;
    return faults;
}

// ShortWrite(2, 3) leaves the first picture whole and stops the second after three bytes, so
// "second" becomes "sec" on disk.
FileFaults ShortWrite(int at, std::int64_t limit) {
    FileFaults faults;
    faults.shortWriteAt = at;
    faults.writeLimit = limit;
    return faults;
}

class Button1ClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.address = Utf8ToUtf16(site.ItemPage());
        window.saveFolder = Utf8ToUtf16(dir.Path().string());
    }

    // Serves the item page listing `links`, then `pictures` in order.
    void Serve(const std::vector<std::string>& links, std::vector<Reply> pictures) {
        // The page comes first because the run fetches it before any picture. With no pictures it
        // is also the last answer, so replies.back() exists in every case. A redirected picture
        // uses up two entries of `pictures`: the redirection and the answer at its target.
        std::vector<Reply> replies{
            Ok(test::ItemPageWith(links, site.Picture("/decoy.jpg")), "text/html; charset=utf-8")};
        for (Reply& picture : pictures)
            replies.push_back(std::move(picture));
        // The connection ends with the last answer, and says so, so that the next run connects afresh.
        replies.back() = test::Closing(std::move(replies.back()));
        site.Answer(std::move(replies));
    }

    // One run whose clock reads `at`.
    RunResult Run(TimeOfDay at = {9, 5, 7}) {
        RunOptions options;
        options.localTime = [at] { return at; };
        // The opener records what it is given instead of starting a file manager.
        options.openFolder = [this](void* owner, const std::u16string& folder) {
            // A wrong owner handle changes the recorded line, so a test that compares Opened()
            // notices it without a check of its own.
            m_opened += (owner == &window ? "[" : "[wrong owner ") + Utf16ToUtf8(folder) + "]\n";
        };
        return Button1Click(window, options);
    }

    // The message of the failure that ends the run, or "" when it ends normally.
    std::string FailureOfRun(TimeOfDay at = {9, 5, 7}) {
        try {
            // The result is dropped, so a run that stops at the reminder gives "" as well. An
            // exception of another type than Error is not caught and fails the test.
            Run(at);
        } catch (const Error& error) {
            return error.what();
        }
        return "";
    }

    // `stamp` has to match the time given to Run, with two digits for each part: {9, 5, 7} belongs
    // to "09-05-07".
    std::filesystem::path RunFolder(const std::string& stamp = "09-05-07") const {
        return dir.Path() / ("主图" + stamp);
    }

    // Searches the whole log, which Run does not clear: after an earlier run that asked, the
    // answer stays true until the test clears the log.
    bool Asked() const {
        return std::find(window.log.begin(), window.log.end(), kCompletionBox) != window.log.end();
    }

    // What the opener was given since the last look, one "[folder]" line a call.
    std::string Opened() { return std::exchange(m_opened, {}); }

public:
    // Public, because the setUp functions of FailureCase reach these members through a
    // Button1ClickTest&, which a derived test class may not do with protected ones.
    test::TempDir dir;
    test::RunSite site;
    HttpClient http;
    test::FakeWindow window{http};

private:
    std::string m_opened;
};

TEST_F(Button1ClickTest, CallsTheWindowInTheOrderOfTheSteps) {
    Serve(site.PictureLinks(2), {Ok("one"), Ok("two")});
    window.answer = kIdOk;
    const RunResult result = Run();
    // The address is read twice, for the empty check and for the fetch. Each step of the bar reads
    // the position and asks for one more. With two pictures the bar is held at its maximum 2, so 2
    // + 1 = 3 is asked for three times. The save folder is read again after the closing question.
    const std::vector<std::string> expected{"Clear",
                                            "AddressText",
                                            "AddressText",
                                            "Http",
                                            "SetProgressPosition 2",
                                            "Append",
                                            "Append",
                                            "SetProgressMax 2",
                                            "ProgressPosition",
                                            "SetProgressPosition 3",
                                            "SaveFolderText",
                                            "Http",
                                            "ProgressPosition",
                                            "SetProgressPosition 3",
                                            "Http",
                                            "ProgressPosition",
                                            "SetProgressPosition 3",
                                            kCompletionBox,
                                            "SaveFolderText",
                                            "OwnerHandle"};
    EXPECT_EQ(window.log, expected);
    EXPECT_EQ(result.end, RunResult::End::Completed);
    EXPECT_EQ(Utf16ToUtf8(result.runFolder), RunFolder().string());
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", "one"}, {"2.jpg", "two"}}));
    EXPECT_EQ(Opened(), "[" + dir.Path().string() + "]\n") << "the save folder, not the run folder";
}

// Writes the observer's calls into the window's log, so that their place among the window's calls
// shows.
class LoggingObserver : public RunObserver {
public:
    // Keeps a reference to the window's own log, so both kinds of calls land in one sequence; the
    // log must outlive the observer.
    explicit LoggingObserver(std::vector<std::string>& log) : m_log(log) {}
    void PageFetched(std::size_t length) override {
        m_log.push_back("PageFetched " + std::to_string(length));
    }
    void LinksFound(std::int32_t count) override { m_log.push_back("LinksFound " + std::to_string(count)); }
    void RunFolderCreated(const std::u16string& runFolder) override {
        m_log.push_back("RunFolderCreated " + Utf16ToUtf8(runFolder));
    }
    void PictureFetched(std::int32_t index, std::size_t size) override {
        m_log.push_back("PictureFetched " + std::to_string(index) + " " + std::to_string(size));
    }
    void PictureSaved(std::int32_t index, const std::u16string& path, std::size_t size) override {
        // The file must be whole on disk when the observer hears of it.
        m_log.push_back("PictureSaved " + std::to_string(index) + " " + Utf16ToUtf8(path) + " " +
                        std::to_string(size) + (ReadFile(Utf16ToUtf8(path)).size() == size ? "" : " (cut)"));
    }

private:
    std::vector<std::string>& m_log;
};

// Runs each case twice with the same answers, first without and then with an observer. The
// message, the files and the window's calls must be equal in both.
TEST_F(Button1ClickTest, ObserverHearsOfEachStageWithoutChangingTheRun) {
    struct Case {
        const char* name;
        std::vector<Reply> pictures;
        bool fails;
        std::vector<std::string> observed;  // the observer's calls, in order, after "PageFetched"
    };
    const std::string folder = RunFolder().string();
    // Indexes count from 0 and file names from 1. The third answer of the first case has no body,
    // so the buffer still holds "second" and both calls for index 2 report 6 bytes. In the second
    // case the failed fetch is not reported, and the calls end with the first picture.
    const Case cases[] = {
        {"three pictures",
         {Ok("one"), Ok("second"), NoBody()},
         false,
         {"LinksFound 3", "RunFolderCreated " + folder, "PictureFetched 0 3",
          "PictureSaved 0 " + folder + "/1.jpg 3", "PictureFetched 1 6",
          "PictureSaved 1 " + folder + "/2.jpg 6", "PictureFetched 2 6",
          "PictureSaved 2 " + folder + "/3.jpg 6"}},
        {"second picture not found",
         {Ok("one"), NotFound()},
         true,
         {"LinksFound 3", "RunFolderCreated " + folder, "PictureFetched 0 3",
          "PictureSaved 0 " + folder + "/1.jpg 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is fixed, so each run here wants the same folder name, and a folder left from
        // the run before would end the next one early.
        std::filesystem::remove_all(RunFolder());
        Serve(site.PictureLinks(3), c.pictures);

        // The same run without an observer gives the window log that the observed run must give.
        window.log.clear();
        const std::string failure = FailureOfRun();
        // A run counts as failed when it raises an error or when the closing question is missing,
        // so a run that ends quietly too soon is caught as well.
        EXPECT_EQ(!failure.empty() || !Asked(), c.fails) << failure;
        const std::vector<std::string> unobserved = window.log;
        const Files unobservedFiles = FilesIn(RunFolder());
        std::filesystem::remove_all(RunFolder());
        // The bar still has the maximum 3 of the run before. The first step, 2, fits under 3 as it
        // does under a fresh bar's 8, so both runs ask for the same positions.
        Serve(site.PictureLinks(3), c.pictures);

        LoggingObserver observer(window.log);
        // Built by hand because Run offers no way to pass an observer; the time has to be the one
        // that FailureOfRun used.
        RunOptions options;
        options.localTime = [] { return TimeOfDay{9, 5, 7}; };
        options.openFolder = [](void*, const std::u16string&) {};
        options.observer = &observer;
        window.log.clear();
        std::string observedFailure;
        try {
            Button1Click(window, options);
        } catch (const Error& error) {
            observedFailure = error.what();
        }
        EXPECT_EQ(observedFailure, failure);
        EXPECT_EQ(FilesIn(RunFolder()), unobservedFiles);

        std::vector<std::string> windowCalls;
        std::vector<std::string> observed;
        for (const std::string& entry : window.log) {
            // Sorts the shared log by the first word of each entry. This works as long as no
            // window call begins with one of these four words; "ProgressPosition" and
            // "SetProgressMax" do not.
            const bool fromObserver = entry.rfind("Page", 0) == 0 || entry.rfind("Links", 0) == 0 ||
                                      entry.rfind("RunFolder", 0) == 0 || entry.rfind("Picture", 0) == 0;
            (fromObserver ? observed : windowCalls).push_back(entry);
        }
        EXPECT_EQ(windowCalls, unobserved);
        // Must stop the test here, since front() and begin() + 1 below need at least one entry.
        ASSERT_FALSE(observed.empty());
        // The length of the page is not worked out here, so this entry is checked by its prefix
        // and left out of the list that follows.
        EXPECT_EQ(observed.front().rfind("PageFetched ", 0), 0u);
        EXPECT_EQ(std::vector<std::string>(observed.begin() + 1, observed.end()), c.observed);

        // Each call comes right at its moment: the page before its progress value, the links before
        // the bar's range, each saved picture before its step of the bar.
        const auto at = [&](const std::string& entry) {
            // An entry that is not in the log gives the log's size, a position past the end.
            return std::find(window.log.begin(), window.log.end(), entry) - window.log.begin();
        };
        EXPECT_EQ(at(observed.front()) + 1, at("SetProgressPosition 2"));
        EXPECT_EQ(at("LinksFound 3") + 1, at("SetProgressMax 3"));
        // Entry 3 is the first "PictureSaved" in both cases, after the links, the folder and the
        // fetch.
        const auto saved = static_cast<std::size_t>(at(c.observed[3]));
        // Catches a saved entry that is missing or stands last, either of which would make the
        // next line read past the end of the log.
        ASSERT_LT(saved + 1, window.log.size());
        EXPECT_EQ(window.log[saved + 1], "ProgressPosition");
    }
}

TEST_F(Button1ClickTest, CancelAtTheEndOpensNothing) {
    Serve(site.PictureLinks(1), {Ok("one")});
    window.answer = kIdCancel;
    Run();
    ASSERT_FALSE(window.log.empty());
    // After OK the log would go on with "SaveFolderText" and "OwnerHandle", so the question
    // standing last proves that neither was read.
    EXPECT_EQ(window.log.back(), kCompletionBox) << "nothing is read or started after Cancel";
}

TEST_F(Button1ClickTest, PositionIsReadBackFromTheBarEachTime) {
    struct Case {
        const char* name;
        std::int32_t max;  // the bar before the run
        std::int32_t position;
        int pictures;                         // N
        std::vector<std::int32_t> positions;  // read back after each set
    };
    // A run sets the bar N + 2 times: to 2 after the page, then one higher before the folder is
    // made and after each picture. For N=5 that is 2, then 3, 4, 5, and three more requests held
    // at 5. For N=1 the new maximum first pulls 2 down to 1. After a run with N=1 the old maximum
    // holds the first 2 at 1, and the count goes on from there: 2, 3, 3, 3.
    const Case cases[] = {
        {"first run, N=5", 8, 0, 5, {2, 3, 4, 5, 5, 5, 5}},
        {"first run, N=0", 8, 0, 0, {2, 0}},
        {"first run, N=1", 8, 0, 1, {2, 1, 1}},
        {"first run, N=2", 8, 0, 2, {2, 2, 2, 2}},
        {"first run, N=3", 8, 0, 3, {2, 3, 3, 3, 3}},
        {"after a run with N=1", 1, 1, 3, {1, 2, 3, 3, 3}},
        {"after a run with N=0", 0, 0, 2, {0, 1, 2, 2}},
        {"after a longer run", 10, 10, 4, {2, 3, 4, 4, 4, 4}},
    };
    // Each case gets a second of its own, because the run folders all lie in the same save folder
    // and a taken name ends the run.
    int second = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.progress = ProgressRange();
        // The maximum goes first: a fresh bar ends at 8 and would hold the 10 of the last case at
        // 8.
        window.progress.SetMax(c.max);
        window.progress.SetPosition(c.position);
        window.positions.clear();
        std::vector<Reply> pictures;
        for (int n = 1; n <= c.pictures; ++n)
            pictures.push_back(Ok(std::to_string(n)));
        Serve(site.PictureLinks(c.pictures), std::move(pictures));
        ASSERT_EQ(Run({9, 5, second++}).end, RunResult::End::Completed);
        EXPECT_EQ(window.positions, c.positions);
        EXPECT_EQ(window.progress.Max(), c.pictures);
    }
}

// Adds an entry to the list when the save folder is first read, between the two counts.
class ListGrowingWindow : public test::FakeWindow {
public:
    using FakeWindow::FakeWindow;
    std::u16string SaveFolderText() override {
        // The exchange empties `extra`, so a second reading of the save folder adds nothing more.
        if (!extra.empty())
            list.Append(std::exchange(extra, {}));
        return FakeWindow::SaveFolderText();
    }
    std::u16string extra;
};

TEST_F(Button1ClickTest, PictureLoopCountsTheListAgain) {
    ListGrowingWindow growing(http);
    growing.address = window.address;
    growing.saveFolder = window.saveFolder;
    growing.extra = Utf8ToUtf16(site.Picture("/3.jpg"));
    // Three pictures are answered although the page lists two; the third belongs to the entry that
    // the window adds during the run.
    Serve(site.PictureLinks(2), {Ok("one"), Ok("two"), Ok("three")});
    // Run works on the fixture's own window, so the options for this other window are put together
    // here.
    RunOptions options;
    options.localTime = [] { return TimeOfDay{9, 5, 7}; };
    Button1Click(growing, options);
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", "one"}, {"2.jpg", "two"}, {"3.jpg", "three"}}));
    EXPECT_EQ(growing.progress.Max(), 2) << "the maximum is the first count";
}

// Runs inside the test's save folder and goes back afterwards, however the test ends.
class CurrentDirectoryScope {
public:
    // The member is initialized before the body changes the directory, so it holds the earlier
    // one.
    explicit CurrentDirectoryScope(const std::filesystem::path& path)
        : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    // Runs also when an ASSERT leaves the test early, so the tests that follow in this process
    // keep their directory.
    ~CurrentDirectoryScope() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

TEST_F(Button1ClickTest, RelativeSaveFolderGoesToTheSystemAsItStands) {
    // A local of the test body, so the process has left the save folder before the fixture's `dir`
    // is destroyed.
    const CurrentDirectoryScope inSaveFolder(dir.Path());
    const std::string cwd = std::filesystem::current_path().string();
    struct Case {
        std::u16string saveFolder;
        std::string runFolder;  // relative to the current directory
        std::string opened;
    };
    // One separator is added whatever the save folder ends in, so "rel/" gives "rel//". The
    // leading dash of "-rel" is handed to the opener unchanged: putting "./" in front is left to
    // OpenFolder.
    const Case cases[] = {
        {u"rel", "rel/主图09-05-00", "[rel]\n"},
        {u"rel/", "rel//主图09-05-01", "[rel/]\n"},
        {u"-rel", "-rel/主图09-05-02", "[-rel]\n"},
        {u"./-rel", "./-rel/主图09-05-03", "[./-rel]\n"},
    };
    // Two folders serve all four spellings, and the different seconds keep the run folders inside
    // them apart.
    std::filesystem::create_directory("rel");
    std::filesystem::create_directory("-rel");
    window.answer = kIdOk;
    int second = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runFolder);
        window.saveFolder = c.saveFolder;
        Serve(site.PictureLinks(1), {Ok("x")});
        const RunResult result = Run({9, 5, second++});
        EXPECT_EQ(Utf16ToUtf8(result.runFolder), c.runFolder);
        EXPECT_EQ(FilesIn(cwd + "/" + c.runFolder), (Files{{"1.jpg", "x"}}));
        EXPECT_EQ(Opened(), c.opened);
    }

    // The file-creation message names the file's full path, separators merged.
    window.saveFolder = u"./rel/";
    Serve(site.PictureLinks(1), {Ok("x")});
    // The run folder is still made; the first file created in it is refused, which brings up the
    // message with the path.
    const FileFaultScope faults(CreateFault(1, EACCES));
    EXPECT_EQ(FailureOfRun({9, 5, 9}),
              "Cannot create file \"" + cwd + "/rel/主图09-05-09/1.jpg\". Permission denied");
}

TEST_F(Button1ClickTest, PageWithoutLinksStillMakesTheFolderAndAsks) {
    Serve({}, {});
    window.answer = kIdOk;
    const RunResult result = Run();
    EXPECT_EQ(result.end, RunResult::End::Completed);
    EXPECT_EQ(window.progress.Max(), 0);
    // The bar first goes to 2. The new maximum 0 then pulls it down to 0, and the next step, a
    // request for 1, is held there.
    EXPECT_EQ(window.positions, (std::vector<std::int32_t>{2, 0}));
    EXPECT_TRUE(std::filesystem::is_directory(RunFolder()));
    EXPECT_TRUE(std::filesystem::is_empty(RunFolder()));
    EXPECT_TRUE(Asked());
    // The save folder is opened even though the run folder in it is empty.
    EXPECT_EQ(Opened(), "[" + dir.Path().string() + "]\n");
    EXPECT_EQ(site.Requests().size(), 1u);
}

TEST_F(Button1ClickTest, LaterRunStartsFromThePreviousValues) {
    Serve(site.PictureLinks(1), {Ok("a")});
    Run({9, 5, 7});
    ASSERT_EQ(window.progress.Max(), 1);
    // The recorded positions pile up over the runs, so those of the first are dropped before the
    // second.
    window.positions.clear();
    Serve(site.PictureLinks(3), {Ok("b"), Ok("c"), Ok("d")});
    Run({9, 5, 8});
    // 2 is held at the old maximum 1, then the new maximum 3 lets it rise.
    EXPECT_EQ(window.positions, (std::vector<std::int32_t>{1, 2, 3, 3, 3}));
    EXPECT_EQ(FilesIn(RunFolder("09-05-08")), (Files{{"1.jpg", "b"}, {"2.jpg", "c"}, {"3.jpg", "d"}}));
}

TEST_F(Button1ClickTest, ElevenPicturesAreNamedWithoutLeadingZeros) {
    std::vector<Reply> pictures;
    Files expected;
    for (int n = 1; n <= 11; ++n) {
        pictures.push_back(Ok("picture " + std::to_string(n)));
        expected[std::to_string(n) + ".jpg"] = "picture " + std::to_string(n);
    }
    Serve(site.PictureLinks(11), std::move(pictures));
    // An hour past noon, which shows that the folder name uses the 24-hour clock.
    Run({21, 5, 7});
    EXPECT_EQ(FilesIn(RunFolder("21-05-07")), expected);
}

TEST_F(Button1ClickTest, EachFileHoldsTheBufferAfterItsFetch) {
    // The same address five times: fetched and saved five times.
    const std::vector<std::string> links(5, site.Picture("/same.jpg"));
    // Six answers for five links, since the redirection takes two. The length 16 keeps the zero
    // byte in the middle, so a save that treated the picture as text would be noticed.
    Serve(links, {NoBody(), Ok(std::string("a longer\0picture", 16)), Ok("short"), NoBody(),
                  Redirect(site.Picture("/moved.jpg")), NoBody()});
    Run();
    const Files expected{{"1.jpg", ""},  // bodiless first answer: nothing before it
                         {"2.jpg", std::string("a longer\0picture", 16)},
                         {"3.jpg", "short"},  // nothing of the longer one behind it
                         {"4.jpg", "short"},  // bodiless: repeats the previous file
                         {"5.jpg", ""}};      // the redirection emptied the buffer
    EXPECT_EQ(FilesIn(RunFolder()), expected);
}

TEST_F(Button1ClickTest, SaveFolderEndingInASeparatorGivesTwoInARow) {
    window.saveFolder += u"/";
    Serve(site.PictureLinks(1), {Ok("x")});
    const RunResult result = Run();
    EXPECT_EQ(Utf16ToUtf8(result.runFolder), dir.Path().string() + "//主图09-05-07");
    // The system treats two separators in a row as one, so the folder is found under the path with
    // a single separator.
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", "x"}}));
}

TEST_F(Button1ClickTest, SecondRunInTheSameSecondFindsTheFolderTaken) {
    Serve(site.PictureLinks(4), {Ok("1"), Ok("2"), Ok("3"), Ok("4")});
    Run();
    window.positions.clear();
    // The page lists four pictures but one answer is enough, since the run ends at the taken
    // folder before it asks for any.
    Serve(site.PictureLinks(4), {Ok("new")});
    EXPECT_EQ(FailureOfRun(), "I/O error 183");
    EXPECT_EQ(window.list.Count(), 4);
    // The bar reaches 3 before the folder is made, and the picture steps that would lift it
    // further do not come.
    EXPECT_EQ(window.positions, (std::vector<std::int32_t>{2, 3}));
    // Five requests from the first run, a page and four pictures, and the page of the second.
    EXPECT_EQ(site.Requests().size(), 6u) << "no picture is fetched";
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", "1"}, {"2.jpg", "2"}, {"3.jpg", "3"}, {"4.jpg", "4"}}));
}

// A failure ends the run where it arises and leaves behind what was done before it.
struct FailureCase {
    const char* name;
    // Null where the case needs nothing beyond the common preparation.
    std::function<void(Button1ClickTest&)> setUp;  // may change the window
    std::vector<Reply> pictures;                   // answers after the page, which lists four pictures
    FileFaults faults;
    std::string message;  // "" accepts any non-empty message
    // The number of links in the window's list when the run has ended.
    std::int32_t entries;
    // The bar's maximum: 8 as long as the links have not been counted, then 4.
    std::int32_t max;
    std::int32_t position;
    // Whether the run folder exists afterwards; `files` is compared only if it does.
    bool folder;
    Files files;
};

TEST_F(Button1ClickTest, FailuresLeaveTheStateOfTheStepBefore) {
    const std::string runFolder = RunFolder().string();
    const std::string missingRunFolder = (dir.Path() / "missing" / "主图09-05-07").string();
    // The three numbers show how far a run came. 0, 8, 0 is a run without a page. 1, 8, 2 stops
    // while the list is being filled, before the maximum is set. 4, 4, 3 has all links but no
    // saved picture, whether the folder or the first fetch failed. 4, 4, 4 has saved the first
    // picture and failed at the second.
    const FailureCase cases[] = {
        {"page not found",
         [](Button1ClickTest& t) { t.site.Answer({test::Closing(NotFound())}); },
         {},
         {},
         "",
         0,
         8,
         0,
         false,
         {}},
        {"list refuses the second entry",
         [](Button1ClickTest& t) { t.window.list.refuseAppend = 2; },
         {},
         {},
         "Unable to insert a line",
         1,
         8,
         2,
         false,
         {}},
        {"save folder missing",
         [](Button1ClickTest& t) { t.window.saveFolder = Utf8ToUtf16((t.dir.Path() / "missing").string()); },
         {},
         {},
         "Invalid file name - " + missingRunFolder,
         4,
         4,
         3,
         false,
         {}},
        {"save folder read-only", nullptr, {}, DirectoryFault(EROFS), "I/O error 19", 4, 4, 3, false, {}},
        {"save folder refuses access",
         nullptr,
         {},
         DirectoryFault(EACCES),
         "File access denied",
         4,
         4,
         3,
         false,
         {}},
        {"disk full for the folder",
         nullptr,
         {},
         DirectoryFault(ENOSPC),
         "I/O error 112",
         4,
         4,
         3,
         false,
         {}},
        {"first picture not found", nullptr, {NotFound()}, {}, "", 4, 4, 3, true, {}},
        {"second picture not found",
         nullptr,
         {Ok("first"), NotFound()},
         {},
         "",
         4,
         4,
         4,
         true,
         {{"1.jpg", "first"}}},
        {"second file cannot be created",
         nullptr,
         {Ok("first"), Ok("second")},
         CreateFault(2, EACCES),
         "Cannot create file \"" + runFolder + "/2.jpg\". Permission denied",
         4,
         4,
         4,
         true,
         {{"1.jpg", "first"}}},
        {"second file written short (disk full)",
         nullptr,
         {Ok("first"), Ok("second")},
         ShortWrite(2, 3),
         "Stream write error",
         4,
         4,
         4,
         true,
         {{"1.jpg", "first"}, {"2.jpg", "sec"}}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back what an earlier setUp may have changed, and gives the bar its starting values
        // again. The list needs no reset, since a run clears it first.
        window.saveFolder = Utf8ToUtf16(dir.Path().string());
        window.list.refuseAppend = 0;
        window.progress = ProgressRange();
        window.log.clear();
        std::filesystem::remove_all(RunFolder());
        Serve(site.PictureLinks(4), c.pictures);
        // Comes after the resets and after Serve, so that what the case changes, the site's
        // answers included, holds for the run.
        if (c.setUp)
            c.setUp(*this);

        // Stays in force until the end of this pass through the loop, so the faults of one case do
        // not reach the next.
        FileFaultScope faults(c.faults);
        const std::string message = FailureOfRun();
        if (c.message.empty()) {
            EXPECT_FALSE(message.empty());
        } else {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_EQ(window.list.Count(), c.entries);
        EXPECT_EQ(window.progress.Max(), c.max);
        EXPECT_EQ(window.progress.Position(), c.position);
        EXPECT_FALSE(Asked());
        // A wrong answer leaves the test here, before FilesIn would list a folder that does not
        // exist.
        ASSERT_EQ(std::filesystem::exists(RunFolder()), c.folder);
        if (c.folder) {
            EXPECT_EQ(FilesIn(RunFolder()), c.files);
        }
        // The run makes one folder level only: a missing save folder is a failure and is not
        // created along the way.
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing"));
    }
}

}  // namespace
}  // namespace fotomanta
