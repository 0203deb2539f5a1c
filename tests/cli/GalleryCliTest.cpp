// fotomanta-cli --gallery against the scripted shop on 127.0.0.1 over plain http: the command
// line, saved pages, the pictures that fail and the run that goes on, progress and signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "RecordingOpener.h"
#include "RunProgram.h"
#include "SignalledRun.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/Latch.h"
#include "support/RunSite.h"
#include "support/SlowPicture.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

using test::FilesIn;
using test::LastLine;
using test::Latch;
using test::Lines;
using test::NotFound;
using test::Ok;
using test::PictureBytes;
using test::Reply;
using test::ScriptedConnection;
using test::ScriptedServer;
using test::StatusLines;

// The gallery mode's usage, five lines.
const std::vector<std::string> kGalleryUsage = {
    "usage: fotomanta-cli --gallery [-q] [--list | --json] [--open] [--variants]",
    "                     [--details] [--video] [--all] [--cacert FILE]",
    "                     [--resolve HOST:PORT:ADDRESS] [-i FILE] [--error-file FILE]",
    "                     [--wait SECONDS] [-d FOLDER] [--parallel-max N] [--http1.1]",
    "                     PAGE... [SAVE_FOLDER]"};

// Runs the command line program in its gallery mode as a child process and judges it from outside:
// by exit code, by what it wrote on its two output streams, by the requests the scripted site
// received and by the files left behind. A test first scripts the site with Answer or Perform, in
// the order the requests will come, then writes a page with SavedPage or passes the site's own
// page address, and then calls Cli. The save folder starts empty for each test, and the helper
// files a test needs are kept out of it, so its content is the run's own work.
class GalleryCliTest : public ::testing::Test {
protected:
    // The setup is taken by value because each run gets one more entry in its environment, the
    // recording opener's, on top of what the caller asked for. The program path and --gallery go
    // in front, so callers pass only what follows them.
    test::ProgramResult Cli(std::vector<std::string> arguments, test::ProgramSetup setup = {}) {
        arguments.insert(arguments.begin(), {FOTOMANTA_CLI, "--gallery"});
        setup.environment.push_back(m_opener.Environment());
        return test::RunProgram(arguments, setup);
    }

    // The picture addresses /1 ... /count of the site, without an extension of their own.
    std::vector<std::string> Pictures(int count) const {
        // The addresses end in a bare number such as /p/3, so an extension in a saved file's name
        // cannot have come from the address.
        std::vector<std::string> pictures;
        for (int n = 1; n <= count; ++n)
            pictures.push_back("http://127.0.0.1:" + Port() + "/p/" + std::to_string(n));
        return pictures;
    }
    std::string Port() const {
        const std::string page = site.ItemPage();
        const std::size_t colon = page.rfind(':');
        return page.substr(colon + 1, page.find('/', colon) - colon - 1);
    }
    // A saved page that lists `pictures`.
    std::string SavedPage(const std::vector<std::string>& pictures) {
        // The page goes into m_tools rather than the save folder, which several tests expect to be
        // empty or to hold the run folder alone. The name is fixed, so a second call in one test
        // overwrites the first page. The stream is a temporary and closes at the end of its
        // statement, so the file is complete when the path is returned.
        const std::filesystem::path path = m_tools.Path() / "item.html";
        std::ofstream(path, std::ios::binary) << test::GalleryPage(pictures);
        return path.string();
    }
    std::filesystem::path OnlyRunFolder() const { return test::OnlyEntryIn(save.Path()); }
    void EmptySaveFolder() {
        std::filesystem::remove_all(save.Path());
        std::filesystem::create_directory(save.Path());
    }
    std::string Opened() const { return m_opener.Opened(); }

    test::TempDir save;
    test::RunSite site;

private:
    // Holds the saved pages and their companions, apart from `save`, so that they are not counted
    // among a run's results.
    test::TempDir m_tools;
    test::RecordingOpener m_opener;
};

// Mistakes in the arguments give exit code 2 and the usage text, unlike a page that turns out to
// be unusable, which gives 1 and no usage.
TEST_F(GalleryCliTest, WrongPageOrOptionIsAUsageMistakeBeforeAnythingIsSent) {
    const std::string folder = save.Path().string();
    const std::string page = SavedPage(Pictures(1));
    const std::string missing = folder + "/missing.html";
    struct Case {
        std::vector<std::string> arguments;
        std::string firstLine;
    };
    // The three faulty --cacert files separate the checks: one does not exist, one is a folder,
    // and one is the HTML page itself, which exists and is a file and so gets as far as the look
    // at its content. An empty value after --cacert= is reported like a value left out.
    const Case cases[] = {
        {{}, "fotomanta-cli: missing PAGE"},
        {{"--list"}, "fotomanta-cli: missing PAGE"},
        {{page, folder + "/missing"},
         "fotomanta-cli: the last argument " + folder +
             "/missing is neither a page nor an existing folder (-d FOLDER names the save folder)"},
        {{page, "-d"}, "fotomanta-cli: --directory needs a FOLDER"},
        {{"--cacert", missing, page, folder},
         "fotomanta-cli: the --cacert file " + missing + " does not exist"},
        {{"--cacert=" + folder, page, folder},
         "fotomanta-cli: the --cacert file " + folder + " is a folder, not a file"},
        {{"--cacert", page, page, folder},
         "fotomanta-cli: the certificate authority file " + page + " holds no certificate"},
        {{page, "--cacert"}, "fotomanta-cli: --cacert needs a FILE"},
        {{"--cacert=", page}, "fotomanta-cli: --cacert needs a FILE"},
        {{page, "-x"}, "fotomanta-cli: unknown option '-x'"},
        {{page, ""}, "fotomanta-cli: SAVE_FOLDER is empty (leave it out to save into the current directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        const auto result = Cli(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        const auto lines = Lines(result.err);
        // At least seven lines: the complaint, the five of the usage and the closing hint. The
        // assertion also keeps the iterator arithmetic below within the vector.
        ASSERT_GE(lines.size(), kGalleryUsage.size() + 2) << result.err;
        EXPECT_EQ(lines.front(), c.firstLine);
        // The usage is counted back from the closing line, not forward from the first, because
        // some mistakes put an extra hint between the complaint and the usage. The unknown option
        // -x is one of them, as checked after the loop.
        const auto usage = lines.end() - 1 - static_cast<std::ptrdiff_t>(kGalleryUsage.size());
        EXPECT_EQ(std::vector<std::string>(usage, lines.end() - 1), kGalleryUsage);
        EXPECT_EQ(lines.back(), "Try 'fotomanta-cli --help' for more.");
        EXPECT_TRUE(result.out.empty());
    }
    EXPECT_EQ(Lines(Cli({page, "-x"}).err).at(1),
              "fotomanta-cli: put -- before a PAGE or SAVE_FOLDER that begins with -");
    // Several of the cases name a page that is perfectly usable, so an empty request list shows
    // that the arguments are judged before the page's picture is fetched.
    EXPECT_TRUE(site.Requests().empty());
    EXPECT_TRUE(std::filesystem::is_empty(save.Path()));

    // The gallery mode's options are unknown to the designed one.
    for (const char* option : {"--variants", "--cacert"}) {
        SCOPED_TRACE(option);
        // Calls RunProgram directly, since Cli would add --gallery.
        const auto designed = test::RunProgram({FOTOMANTA_CLI, option, site.ItemPage(), folder});
        EXPECT_EQ(designed.exitCode, 2);
        EXPECT_EQ(Lines(designed.err).front(), std::string("fotomanta-cli: unknown option '") + option + "'");
        EXPECT_EQ(Lines(designed.err).at(1),
                  "usage: fotomanta-cli [-q] [--list] [--open] ADDRESS [SAVE_FOLDER]");
    }
}

// Here the arguments are well formed and only the page is bad, so the exit code is 1 and the whole
// of the error output is one line.
TEST_F(GalleryCliTest, PageThatCannotBeUsedFailsAsItDoesInAList) {
    const std::string folder = save.Path().string();
    const std::string missing = folder + "/missing.html";
    const std::string errors = folder + "/failed.txt";
    struct Case {
        std::string page;
        std::string line;
    };
    const Case cases[] = {
        {missing, "fotomanta-cli: PAGE " + missing + " does not exist."},
        {"file://" + missing, "fotomanta-cli: PAGE " + missing + " does not exist."},
        {folder, "fotomanta-cli: PAGE " + folder + " is a folder, not a file."},
        {"/dev/null", "fotomanta-cli: PAGE /dev/null is not a regular file."},
        {"ftp://127.0.0.1/item.htm",
         "fotomanta-cli: PAGE ftp://127.0.0.1/item.htm has the scheme 'ftp': give an http:// or https:// "
         "address, or a page saved from the browser."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // With -d naming the save folder, the one argument left is the page even where it is a
        // folder itself.
        const auto result = Cli({"--error-file", errors, "-d", folder, c.page});
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_EQ(result.err, c.line + "\n") << "no usage text: the arguments were right";
        EXPECT_TRUE(result.out.empty());
        EXPECT_EQ(test::ReadFile(errors), c.page + "\n") << "the page can be tried again with -i";
        // The same page in a list is written the same way.
        const std::string list = folder + "/list.txt";
        test::WriteFile(list, c.page + "\n");
        // The second run writes to the same error file. One line in it afterwards, not two, shows
        // that each run starts the file anew instead of adding to it.
        const auto inList = Cli({"--error-file", errors, "-d", folder, "-i", list});
        EXPECT_EQ(inList.exitCode, 1) << inList.err;
        EXPECT_EQ(test::ReadFile(errors), c.page + "\n");
        std::filesystem::remove(list);
    }
    // The error file was written inside the save folder, as was each list removed in the loop.
    // Both have to go before the folder can be expected to be empty.
    std::filesystem::remove(errors);
    EXPECT_TRUE(site.Requests().empty());
    EXPECT_TRUE(std::filesystem::is_empty(save.Path()));
}

TEST_F(GalleryCliTest, SavedPageRunGoesPastAFailedPictureAndNamesFilesByTheirBytes) {
    // Two pictures share the kind jpg and the others differ, so one extension applied to the whole
    // run would be noticed.
    const std::string kinds[] = {"jpg", "png", "jpg", "gif", "webp"};
    std::vector<std::string> bytes;
    std::vector<Reply> replies;
    for (int n = 0; n < 5; ++n) {
        // Lengths run from 3000 to 3004 and each picture has its own number, so two files swapped
        // with one another would not compare equal.
        bytes.push_back(PictureBytes(kinds[n], 3000 + static_cast<std::size_t>(n), static_cast<unsigned>(n)));
        // Index 2 is picture 3. Its bytes are stored although they are never sent, which keeps
        // bytes[n] the content of picture n + 1 for the file comparison below.
        replies.push_back(n == 2 ? NotFound() : Ok(bytes.back()));
    }
    site.Answer(replies);
    const std::vector<std::string> pictures = Pictures(5);
    // The scripted site answers requests in the order they come: one picture at a time.
    const auto result = Cli({"--parallel-max", "1", SavedPage(pictures), save.Path().string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const std::filesystem::path runFolder = OnlyRunFolder();
    ASSERT_FALSE(runFolder.empty());
    EXPECT_EQ(LastLine(result.out), runFolder.string()) << "the run finished: its folder is the result";
    // The whole error output is compared, so the order counts too: the failure is told before the
    // step to 3/5. Progress counts pictures dealt with, failed ones included, and therefore
    // reaches 5/5, while the summary counts 4 saved.
    EXPECT_EQ(result.err,
              "progress 0/5\nprogress 1/5\nprogress 2/5\n"
              "fotomanta-cli: picture 3 of 5 (" +
                  pictures[2] +
                  "): HTTP/1.1 404 Not Found.\n"
                  "progress 3/5\nprogress 4/5\nprogress 5/5\n"
                  "fotomanta-cli: 4 of 5 pictures saved in " +
                  runFolder.string() + "; 1 failed\n");
    // The number 3 stays free: later pictures keep the number of their place in the gallery
    // instead of moving up.
    EXPECT_EQ(
        FilesIn(runFolder),
        (test::Files{{"1.jpg", bytes[0]}, {"2.png", bytes[1]}, {"4.gif", bytes[3]}, {"5.webp", bytes[4]}}));
    // What is sent: the run's request head, with the program's own User-Agent; one kept connection.
    const auto requests = site.Requests();
    // Five requests for five pictures: the one answered with 404 is not asked for again. The
    // assertion also guards requests[0].
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_NE(requests[0].head.find("\r\nUser-Agent: fotomanta/" FOTOMANTA_VERSION "\r\n"), std::string::npos)
        << requests[0].head;
    // rfind with position 0 can match only at the very start, so this is a test of the prefix.
    EXPECT_EQ(requests[0].head.rfind("GET /p/1 HTTP/1.1\r\n", 0), 0u) << requests[0].head;
    EXPECT_EQ(site.Connections(), 1);
}

TEST_F(GalleryCliTest, AddressPageRunSavesEveryPictureAndOpensTheRunFolder) {
    const std::vector<std::string> pictures = Pictures(2);
    // One picture is far larger than the other, which has only 5 bytes, so both a long and a very
    // short body have to arrive whole.
    const std::string one = PictureBytes("png", 70000, 1), two = PictureBytes("jpg", 5, 2);
    // The page is itself fetched from the site here, so its answer comes first and the two
    // pictures follow. The progress counts leave the page out and run from 0/2 to 2/2.
    site.Answer({Ok(test::GalleryPage(pictures), "text/html; charset=utf-8"), Ok(one), Ok(two)});
    // The scripted site answers requests in the order they come: one picture at a time.
    const auto result = Cli({"--parallel-max", "1", "--open", site.ItemPage(), save.Path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::filesystem::path runFolder = OnlyRunFolder();
    EXPECT_EQ(LastLine(result.out), runFolder.string());
    EXPECT_EQ(FilesIn(runFolder), (test::Files{{"1.png", one}, {"2.jpg", two}}));
    EXPECT_EQ(result.err, "progress 0/2\nprogress 1/2\nprogress 2/2\n");
    // Appended piece by piece: GCC 12 takes "[" + a temporary string for an overlapping copy.
    EXPECT_EQ(Opened(), std::string("[").append(runFolder.string()).append("]\n"));
}

// An address without a scheme is completed with https:, and one with characters outside ASCII is
// printed as it stands, not percent-encoded. The save folder is accepted beside --list but stays
// empty.
TEST_F(GalleryCliTest, ListPrintsTheFullAddressesAndSendsNothingForASavedPage) {
    const std::vector<std::string> pictures{"//img.alicdn.com/a/1.jpg", "https://img.alicdn.com/a/主图.png"};
    const auto result = Cli({"--list", SavedPage(pictures), save.Path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "https://img.alicdn.com/a/1.jpg\nhttps://img.alicdn.com/a/主图.png\n");
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(site.Requests().empty());
    EXPECT_TRUE(std::filesystem::is_empty(save.Path()));
}

// The real pages as a browser saved them: nothing is sent, and the list is the page's own.
TEST_F(GalleryCliTest, ListOfARealSavedPageWithItsVariants) {
    const std::string fixtures = std::string(FOTOMANTA_FIXTURES_DIR) + "/real-pages/";
    const auto gallery = Cli({"--list", fixtures + "tmall-2020-iphone11-gbk.html"});
    ASSERT_EQ(gallery.exitCode, 0) << gallery.err;
    const auto pictures = Lines(gallery.out);
    // Stops the test before pictures[0] is read from an empty list.
    ASSERT_EQ(pictures.size(), 5u) << gallery.out;
    EXPECT_EQ(pictures[0],
              "https://img.alicdn.com/imgextra/i1/2616970884/O1CN01cv8gWG1IOujRWR4LY_!!0-item_pic.jpg");

    // This run reads the utf8 file and the one before it the gbk file, yet the first five
    // addresses must be equal: the page's encoding makes no difference to the gallery.
    const auto withVariants = Cli({"--variants", "--list", fixtures + "tmall-2020-iphone11-utf8.html"});
    ASSERT_EQ(withVariants.exitCode, 0) << withVariants.err;
    const auto all = Lines(withVariants.out);
    // Eleven are the 5 gallery pictures and 6 options. Asserting it first makes begin() + 5 and
    // all[5] valid.
    ASSERT_EQ(all.size(), 11u) << withVariants.out;
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 5), pictures)
        << "the gallery first, then the options";
    // The options in the page's order, 黑色 first, full size.
    EXPECT_EQ(all[5],
              "https://img.alicdn.com/imgextra/i1/1917047079/O1CN01aeFudA22AEJ9sojJP_!!2-item_pic.png");

    const auto noGallery = Cli({"--list", fixtures + "taobao-2011-search-results.html"});
    EXPECT_EQ(noGallery.exitCode, 1);
    EXPECT_EQ(LastLine(noGallery.err),
              "fotomanta-cli: no item gallery found: Fotomanta reads item pages of Taobao, Tmall, 1688 and "
              "AliExpress.")
        << noGallery.err;
    EXPECT_TRUE(site.Requests().empty());
}

TEST_F(GalleryCliTest, PageFailureEndsTheRunWithoutARunFolder) {
    // SavedPage is called for the path alone: the next statement replaces the content with a page
    // that has no gallery.
    const std::string noGallery = SavedPage({});
    std::ofstream(noGallery) << "<html><body>nothing here</body></html>";
    struct Case {
        const char* name;
        std::vector<Reply> replies;  // of the page address; none: the saved page without a gallery
        std::string lineStart;
    };
    const Case cases[] = {
        {"page not found", {NotFound()}, "fotomanta-cli: HTTP/1.1 404 Not Found."},
        {"no gallery on a fetched page",
         {Ok("<html></html>", "text/html")},
         "fotomanta-cli: no item gallery found: Fotomanta reads item pages of Taobao, Tmall, 1688 and "
         "AliExpress."},
        {"no gallery on a saved page",
         {},
         "fotomanta-cli: no item gallery found: Fotomanta reads item pages of Taobao, Tmall, 1688 and "
         "AliExpress."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.Answer(c.replies);
        // An empty list of replies selects the saved page, since nothing is going to be asked of
        // the site.
        const auto result = Cli({c.replies.empty() ? noGallery : site.ItemPage(), save.Path().string()});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.out.empty());
        // Only the start of the last line is compared, so the line may go on after the words given
        // in the case.
        EXPECT_EQ(LastLine(result.err).rfind(c.lineStart, 0), 0u) << result.err;
        // A run folder made before the gallery was known would be left behind here.
        EXPECT_TRUE(std::filesystem::is_empty(save.Path()));
    }
}

TEST_F(GalleryCliTest, QuietShowsOnlyFailures) {
    site.Answer({Ok(PictureBytes("jpg", 100, 1)), NotFound()});
    const std::vector<std::string> pictures = Pictures(2);
    // The scripted site answers requests in the order they come: one picture at a time.
    const auto result = Cli({"--parallel-max", "1", "-q", SavedPage(pictures), save.Path().string()});
    EXPECT_EQ(result.exitCode, 1);
    const auto lines = Lines(result.err);
    // Exactly two lines, the failure and the summary: a single progress line would already break
    // this.
    ASSERT_EQ(lines.size(), 2u) << result.err;
    EXPECT_EQ(lines[0], "fotomanta-cli: picture 2 of 2 (" + pictures[1] + "): HTTP/1.1 404 Not Found.");
    EXPECT_EQ(lines[1], "fotomanta-cli: 1 of 2 pictures saved in " + OnlyRunFolder().string() + "; 1 failed");
}

TEST_F(GalleryCliTest, TerminalStatusLineCountsPicturesAndFailuresStandOnTheirOwnLines) {
    const std::vector<std::string> pictures = Pictures(3);
    // The first answer is for the page and the next three are for the pictures, of which the
    // second fails.
    site.Answer({Ok(test::GalleryPage(pictures), "text/html"), Ok(PictureBytes("jpg", 5000, 1)), NotFound(),
                 Ok(PictureBytes("png", 100, 2))});
    test::ProgramSetup onTerminal;
    // A width for the error output makes it a terminal, where the program redraws a status line
    // instead of printing the plain progress lines.
    onTerminal.errColumns = 80;
    // The scripted site answers requests in the order they come: one picture at a time.
    const auto result = Cli({"--parallel-max", "1", site.ItemPage(), save.Path().string()}, onTerminal);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.err.find("progress "), std::string::npos);
    const auto drawn = StatusLines(result.err);
    ASSERT_FALSE(drawn.empty()) << result.err;
    EXPECT_EQ(drawn.front(), "fetching the page...");
    EXPECT_NE(drawn.back().find("2/3 pictures"), std::string::npos) << drawn.back();
    // The escape sequence erases the rest of the status line, and the line feed, which a terminal
    // shows as \r\n, then ends it. Without both, the failure would be written onto the remains of
    // the status.
    EXPECT_NE(result.err.find("\x1b[K\r\nfotomanta-cli: picture 2 of 3 ("), std::string::npos) << result.err;
}

TEST_F(GalleryCliTest, InterruptDuringAPictureLeavesNoCutFile) {
    const std::string first = PictureBytes("jpg", 1000, 1);
    const std::string big = PictureBytes("png", 3'000'000, 2);
    // Shared between the site's slow answer and the side that sends the signal, so that SIGINT is
    // tied to a point within the second picture rather than to a delay.
    auto reached = std::make_shared<Latch>();
    // Only two answers are scripted for three pictures, because the run must end during the
    // second. The slow one is given a third of the 3,000,000 bytes, 1,000,000, as its mark.
    site.Perform({[&](ScriptedConnection& connection) { connection.Send(Ok(first).bytes); },
                  test::SlowPicture(big, big.size() / 3, reached)});
    const std::string page = SavedPage(Pictures(3));
    // Placed beside the page, outside the save folder, so that the run folder remains the only
    // entry there.
    const std::string errors = page + "-failed.txt";
    const auto result = test::RunSignalled(
        [&](const test::ProgramSetup& setup) {
            // The scripted site answers requests in the order they come: one picture at a time.
            return Cli({"--parallel-max", "1", "--error-file", errors, page, save.Path().string()}, setup);
        },
        SIGINT, reached);
    // 130 is the shell's convention for a program ended by a signal: 128 plus SIGINT's 2.
    EXPECT_EQ(result.exitCode, 130) << result.err;
    const std::filesystem::path runFolder = OnlyRunFolder();
    // Picture 2 was under way and must leave nothing, neither a cut 2.png nor a partial file under
    // another name.
    EXPECT_EQ(FilesIn(runFolder), (test::Files{{"1.jpg", first}}));
    EXPECT_EQ(LastLine(result.err),
              "fotomanta-cli: interrupted; 1 of 3 pictures saved in " + runFolder.string());
    EXPECT_EQ(test::ReadFile(errors), page + "\n") << "the interrupted page, as in a list";
}

TEST_F(GalleryCliTest, HttpsWithoutTheGalleryModeStillFailsAsDesigned) {
    // Runs the program without Cli, which would switch the gallery mode on.
    const auto result =
        test::RunProgram({FOTOMANTA_CLI, "https://127.0.0.1:1/item.htm", save.Path().string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(LastLine(result.err), "IOHandler value is not valid.");
    EXPECT_TRUE(std::filesystem::is_empty(save.Path()));
}

}  // namespace
}  // namespace fotomanta
