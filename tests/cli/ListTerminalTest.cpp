// What the command line shows of a gallery run, from the run's observer calls: the piped progress
// lines, the failure lines, and what a signal during a picture's save says, for a single page and
// for a page of a list.
#include "cli/ListTerminal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sstream>

#include "cli/Interruption.h"

namespace fotomanta {
namespace {

// Drives a ListTerminal by hand through observer calls, with no program started and no picture
// fetched, and checks the words it produces. Both tests open with PageStarted, BeginPictures and
// RunFolderCreated, then report pictures by an index from 0 that the output shows one higher. The
// first compares the text in a string stream and the summary; the second needs a child process,
// because the signals end it.
const std::vector<PlannedPicture> kPictures{{u"https://img.example/a.jpg", u"", u"1"},
                                            {u"https://img.example/b", u"", u"2"},
                                            {u"https://img.example/c.png", u"", u"3"}};
const std::uint8_t kBytes[4] = {0x89, 'P', 'N', 'G'};

// A failed picture counts as done but not as saved: one save and two failures reach progress 3/3,
// while the summary says 1 of 3. Each failure line comes before the progress line that counts it.
TEST(ListTerminal, PipedLinesCountThePicturesDoneAndFailuresStandOnTheirOwn) {
    struct Case {
        bool single;
        std::string lines;
        std::string summary;
    };
    // The list case adds the page line and puts the page's name in each failure line. Its summary
    // has 0 of 2 pages but 1 picture, as it is asked for while page 1 is still under way.
    const Case cases[] = {
        {true,
         "progress 0/3\nprogress 1/3\n"
         "fotomanta-cli: picture 2 of 3 (https://img.example/b): the answer is not a picture (a web "
         "page)\nprogress 2/3\n"
         "fotomanta-cli: picture 3 of 3 (https://img.example/c.png): it failed with an empty "
         "message\nprogress 3/3\n",
         "1 of 3 pictures saved in /save/主图09-05-07"},
        {false,
         "page 1/2 item.html\nprogress 0/3\nprogress 1/3\n"
         "fotomanta-cli: item.html: picture 2 of 3 (https://img.example/b): the answer is not a picture "
         "(a web page)\nprogress 2/3\n"
         "fotomanta-cli: item.html: picture 3 of 3 (https://img.example/c.png): it failed with an empty "
         "message\nprogress 3/3\n",
         "0 of 2 pages saved in /save/主图09-05-07 (1 picture)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.single ? "single" : "list");
        std::ostringstream err;
        Interruption interruption;
        ListTerminal terminal(TerminalShow{}, err, interruption, c.single ? 1 : 2, c.single);
        terminal.PageStarted(0, "item.html");
        terminal.BeginPictures(kPictures);
        terminal.RunFolderCreated(u"/save/主图09-05-07");
        terminal.PictureStarted(0);
        terminal.PictureFetched(0, u"/save/主图09-05-07/1.png", kBytes);
        terminal.PictureSaved(0, u"/save/主图09-05-07/1.png", kBytes);
        terminal.PictureStarted(1);
        terminal.PictureFailed(1, u"the answer is not a picture (a web page)");
        terminal.PictureStarted(2);
        // An empty message must still give a reason in words, so that the line doesn't end at its
        // colon.
        terminal.PictureFailed(2, u"");
        EXPECT_EQ(err.str(), c.lines);
        EXPECT_EQ(terminal.SavedSummary(), c.summary);
    }
}

TEST(ListTerminal, SecondSignalDuringASaveNamesTheFileAsSaved) {
    // The threadsafe style starts the test binary afresh for the child instead of only forking, so
    // the child doesn't inherit a half-copied threaded state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // PictureFetched for index 1 with no PictureSaved after it leaves 2.png in the middle of its
    // save. Exit code 130 is 128 plus SIGINT's 2; if both signals were survived, _exit(0) would
    // fail the test. The pattern is matched against the child's real stderr, not the local string
    // stream, and its anchors allow no other output there.
    EXPECT_EXIT(
        {
            std::ostringstream err;
            Interruption interruption;
            TerminalShow quiet;
            quiet.progress = TerminalShow::Progress::None;
            ListTerminal terminal(quiet, err, interruption, 1, true);
            terminal.PageStarted(0, "item.html");
            terminal.BeginPictures(kPictures);
            terminal.RunFolderCreated(u"/save/F");
            terminal.PictureFetched(1, u"/save/F/2.png", kBytes);
            ::raise(SIGINT);
            ::raise(SIGINT);
            ::_exit(0);
        },
        ::testing::ExitedWithCode(130),
        "^fotomanta-cli: interrupted again; 0 of 3 pictures saved in /save/F; 2.png may be incomplete\n$");
}

}  // namespace
}  // namespace fotomanta
