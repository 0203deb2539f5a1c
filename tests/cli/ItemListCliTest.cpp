// fotomanta-cli --gallery over many pages and whole items, against the scripted shop on 127.0.0.1:
// item folders, option pictures by name, pages that fail and the list that goes on, repeats,
// the error file read back by -i, stdin lists, --json read back by a JSON parser, --wait, --resolve
// mistakes and Ctrl-C in the middle of a list.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "RunProgram.h"
#include "SignalledRun.h"
#include "support/ChildServer.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/ItemPages.h"
#include "support/Latch.h"
#include "support/RunSite.h"
#include "support/SlowPicture.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

namespace fs = std::filesystem;
using test::Files;
using test::LastLine;
using test::Latch;
using test::Lines;
using test::NotFound;
using test::Ok;
using test::PictureBytes;
using test::ScriptedConnection;
using test::StatusLines;

// A saved sign-in page of the shop: its form posts to the login host and asks for a password.
constexpr const char* kSignInPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>淘宝网 - 淘！我喜欢</title></head><body>"
    "<form id=\"J_Form\" action=\"https://login.taobao.com/member/login.jhtml\" method=\"post\">"
    "<input type=\"text\" name=\"TPL_username\"><input type=\"password\" name=\"TPL_password\">"
    "</form></body></html>";

class ItemListCliTest : public ::testing::Test {
protected:
    test::ProgramResult Cli(std::vector<std::string> arguments, test::ProgramSetup setup = {}) {
        arguments.insert(arguments.begin(), {FOTOMANTA_CLI, "--gallery"});
        return test::RunProgram(arguments, setup);
    }
    // A page saved as `name` in the pages' folder; gives its path.
    std::string Page(const std::string& name, const test::ItemPageParts& parts) {
        const fs::path path = m_pages.Path() / name;
        test::WriteFile(path, test::ItemPageText(parts));
        return path.string();
    }
    std::string Missing(const std::string& name) const { return (m_pages.Path() / name).string(); }
    std::string File(const std::string& name, const std::string& text) {
        test::WriteFile(m_pages.Path() / name, text);
        return (m_pages.Path() / name).string();
    }
    std::string Picture(const std::string& path) const { return site.Picture(path); }
    fs::path OnlyRunFolder() const { return test::OnlyEntryIn(save.Path()); }
    const fs::path& PagesFolder() const { return m_pages.Path(); }

    test::TempDir save;
    test::RunSite site;

private:
    test::TempDir m_pages;
};

TEST_F(ItemListCliTest, EachItemInAFolderOfItsOwnAndTheListGoesPastFailedPages) {
    const std::string jpg = PictureBytes("jpg", 300, 1), png = PictureBytes("png", 300, 2),
                      red = PictureBytes("jpg", 300, 3), blue = PictureBytes("gif", 300, 4),
                      other = PictureBytes("jpg", 300, 5);
    const std::string first = Page(
        "a.html", {"101",
                   "黑/白 T恤",
                   {Picture("/g1.jpg"), Picture("/g2.jpg")},
                   {{"颜色分类", {{"红色", Picture("/red.jpg_30x30.jpg")}, {"蓝/绿", Picture("/blue.jpg")}}}},
                   {},
                   {}});
    const std::string missing = Missing("missing.html");
    const std::string repeat = Page("b.html", {"101", "黑/白 T恤", {Picture("/g1.jpg")}, {}, {}, {}});
    const std::string empty = File("nothing.html", "<html><body>nothing here</body></html>");
    const std::string signIn = File("login.html", kSignInPage);
    const std::string gone = Picture("/item.htm?id=103");
    const std::string last = Page("c.html", {"102", "CON", {Picture("/c.jpg")}, {}, {}, {}});
    site.Answer({Ok(jpg), Ok(png), Ok(red), Ok(blue), NotFound(), Ok(other)});
    const std::string errors =
        (save.Path() / ".." / (save.Path().filename().string() + "-errors.txt")).string();

    const auto result = Cli({"--variants", "--error-file", errors, first, missing, repeat, empty, signIn,
                             gone, last, save.Path().string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const fs::path run = OnlyRunFolder();
    ASSERT_FALSE(run.empty()) << result.err;
    EXPECT_EQ(test::FilesUnder(run), (Files{{"101 黑_白 T恤/1.jpg", jpg},
                                            {"101 黑_白 T恤/2.png", png},
                                            {"101 黑_白 T恤/颜色分类/红色.jpg", red},
                                            {"101 黑_白 T恤/颜色分类/蓝_绿.gif", blue},
                                            {"102 CON/1.jpg", other}}));
    EXPECT_EQ(LastLine(result.out), run.string());
    // The shop gave the option's picture at full size: its size suffix is gone.
    EXPECT_EQ(site.Requests().at(2).head.rfind("GET /red.jpg HTTP/1.1", 0), 0u) << site.Requests().at(2).head;

    const auto lines = Lines(result.err);
    const auto has = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    EXPECT_EQ(
        has("fotomanta-cli: " + repeat + " is item 101 again, saved from " + first + "; not saved twice"), 1)
        << result.err;
    EXPECT_EQ(has("fotomanta-cli: no option pictures on " + last), 1) << result.err;
    const std::string missingLine = "fotomanta-cli: PAGE " + missing + " does not exist.";
    EXPECT_EQ(has(missingLine), 2) << "told as it comes and again at the end\n" << result.err;
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[lines.size() - 5],
              "fotomanta-cli: 3 of 7 pages saved in " + run.string() + " (5 pictures); 4 failed");
    EXPECT_EQ(lines[lines.size() - 4], missingLine);
    EXPECT_EQ(
        lines[lines.size() - 3].rfind(
            "fotomanta-cli: " + empty +
                ": no item gallery found: Fotomanta reads item pages of Taobao, Tmall, 1688 and AliExpress.",
            0),
        0u)
        << lines[lines.size() - 3];
    EXPECT_EQ(lines[lines.size() - 2],
              "fotomanta-cli: " + signIn +
                  " is the shop's sign-in page, not an item page: sign in in the browser, "
                  "open the item and save it again.");
    EXPECT_EQ(lines.back(), "fotomanta-cli: " + gone + ": HTTP/1.1 404 Not Found.");
    EXPECT_EQ(test::ReadFile(errors), missing + "\n" + empty + "\n" + signIn + "\n" + gone + "\n");

    // The error file is a list for -i: the same pages fail again, and no run folder is made.
    site.Answer({NotFound()});
    // The list is read whole before the error file is begun, so one file can be both.
    const auto again = Cli({"-q", "-i", errors, "--error-file", errors, save.Path().string()});
    EXPECT_EQ(again.exitCode, 1) << again.err;
    EXPECT_EQ(Lines(again.err).at(Lines(again.err).size() - 5),
              "fotomanta-cli: 0 of 4 pages saved, no run folder created; 4 failed");
    EXPECT_EQ(OnlyRunFolder(), run) << "no second run folder";
    EXPECT_TRUE(again.out.empty());
    EXPECT_EQ(test::ReadFile(errors), missing + "\n" + empty + "\n" + signIn + "\n" + gone + "\n");
    fs::remove(errors);
}

TEST_F(ItemListCliTest, EachFailedPageIsOneLineAsItComesAndAtTheEnd) {
    const std::string picture = PictureBytes("jpg", 100, 1);
    const std::string saved = Page("a.html", {"1", "a", {Picture("/a1.jpg")}, {}, {}, {}});
    // Nothing listens there: the client's message for it has a line break inside.
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()) + "/item.htm?id=9";
    site.Answer({Ok(picture)});
    const auto result = Cli({saved, refused, save.Path().string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const fs::path run = OnlyRunFolder();
    EXPECT_EQ(test::FilesUnder(run), (Files{{"1 a/1.jpg", picture}}));
    const auto lines = Lines(result.err);
    ASSERT_GE(lines.size(), 2u) << result.err;
    const std::string failed = "fotomanta-cli: " + refused + ": Socket Error # 10061 Connection refused.";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), failed), 2) << result.err;
    EXPECT_EQ(lines[lines.size() - 2],
              "fotomanta-cli: 1 of 2 pages saved in " + run.string() + " (1 picture); 1 failed");
    EXPECT_EQ(lines.back(), failed);
}

TEST_F(ItemListCliTest, InputFilesAndStdinListPagesSkippingBlankAndCommentLines) {
    const std::string a = Page("a.html", {"1", "a", {Picture("/a1.jpg"), Picture("/a2.jpg")}, {}, {}, {}});
    const std::string b = Page("b.html", {"2", "b", {Picture("/b1.jpg")}, {}, {}, {}});
    // As Windows Notepad saves it: a byte-order mark first, CR LF line ends.
    const std::string list =
        File("list.txt", "\xEF\xBB\xBF" + a + "\r\n# my items\r\n\r\n  " + a + "  \r\n#" + b + "\n\t\n");
    const std::string stdinList = File("stdin.txt", b + "\n");
    test::ProgramSetup setup;
    setup.inFile = stdinList;
    const auto result = Cli({"--list", "-i", list, "--input-file", "-"}, setup);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Lines(result.out),
              (std::vector<std::string>{Picture("/a1.jpg"), Picture("/a2.jpg"), Picture("/a1.jpg"),
                                        Picture("/a2.jpg"), Picture("/b1.jpg")}));
    EXPECT_TRUE(site.Requests().empty()) << "--list of saved pages sends nothing";

    struct Case {
        std::vector<std::string> arguments;
        std::string firstLine;
    };
    const Case mistakes[] = {
        {{"-i", Missing("none.txt")},
         "fotomanta-cli: the --input-file " + Missing("none.txt") + " does not exist"},
        {{"-i", File("blank.txt", "\n# nothing\n")}, "fotomanta-cli: no PAGE in the --input-file"},
        {{"-i"}, "fotomanta-cli: --input-file needs a FILE"},
        {{"-i", File("bad.txt", "\xFF\xFE.html\n")},
         "fotomanta-cli: line 1 of " + Missing("bad.txt") + " is not UTF-8"},
        {{"--wait", "soon", a}, "fotomanta-cli: --wait takes SECONDS from 0 to 86400, not 'soon'"},
        {{"--wait", "1" + std::string(400, '0'), a},
         "fotomanta-cli: --wait takes SECONDS from 0 to 86400, not '1" + std::string(400, '0') + "'"},
        {{"--wait", "86400.5", a}, "fotomanta-cli: --wait takes SECONDS from 0 to 86400, not '86400.5'"},
        {{"--wait=1e3", a}, "fotomanta-cli: --wait takes SECONDS from 0 to 86400, not '1e3'"},
        {{"--list", "--json", a}, "fotomanta-cli: --list and --json cannot go together"},
        {{"--error-file", (save.Path() / "no" / "such.txt").string(), a},
         "fotomanta-cli: the --error-file " + (save.Path() / "no" / "such.txt").string() +
             " cannot be written: No such file or directory"},
    };
    for (const Case& c : mistakes) {
        SCOPED_TRACE(c.firstLine);
        const auto refused = Cli(c.arguments);
        EXPECT_EQ(refused.exitCode, 2) << refused.err;
        EXPECT_EQ(Lines(refused.err).front(), c.firstLine);
    }
    EXPECT_TRUE(fs::is_empty(save.Path()));
}

TEST_F(ItemListCliTest, ResolveThatIsNoHostPortAddressIsAMistakeBeforeAnythingIsSent) {
    const std::string page = Page("a.html", {"1", "a", {Picture("/a1.jpg")}, {}, {}, {}});
    const std::string bad[] = {
        "shop.test",          "shop.test:443",        "shop.test:0:127.0.0.1", "shop.test:99999:127.0.0.1",
        ":443:127.0.0.1",     "shop.test:443:",       "shop.test:443:::1",     "shop.test:443:shop.example",
        "shop.test:443:[::1", "shop.test:x:127.0.0.1"};
    for (const std::string& entry : bad) {
        SCOPED_TRACE(entry);
        const auto result = Cli({"--resolve", entry, page, save.Path().string()});
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_EQ(Lines(result.err).front().rfind("fotomanta-cli: --resolve " + entry, 0), 0u) << result.err;
    }
    EXPECT_TRUE(site.Requests().empty());
    EXPECT_TRUE(fs::is_empty(save.Path()));

    // Well-formed entries, for hosts the run never meets, leave the run as it is.
    site.Answer({Ok(PictureBytes("jpg", 100, 1))});
    const auto result = Cli(
        {"--resolve", "shop.test:443:127.0.0.1", "--resolve=[::1]:8443:[::1]", page, save.Path().string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

TEST_F(ItemListCliTest, JsonLinesHoldEveryPartOfEachPageAndNoPictureIsFetched) {
    const std::string a =
        Page("a.html", {"605258110430",
                        "Apple/苹果 \"iPhone\" 11",
                        {Picture("/g1.jpg")},
                        {{"机身颜色", {{"黑色", Picture("/black.jpg")}, {"白色", Picture("/white.jpg")}}}},
                        {Picture("/d1.jpg"), Picture("/d2.jpg")},
                        {}});
    const std::string b = Page("b.html", {"", "", {Picture("/b.jpg")}, {}, {}, {}});
    const auto result = Cli({"--json", a, b});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.find("\\u"), std::string::npos) << "text as UTF-8: " << result.out;
    const auto lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 2u) << result.out;
    const nlohmann::json first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first, (nlohmann::json{
                         {"page", a},
                         {"shop", "taobao"},
                         {"item", "605258110430"},
                         {"title", "Apple/苹果 \"iPhone\" 11"},
                         {"gallery", {Picture("/g1.jpg")}},
                         {"options",
                          {{{"group", "机身颜色"}, {"name", "黑色"}, {"address", Picture("/black.jpg")}},
                           {{"group", "机身颜色"}, {"name", "白色"}, {"address", Picture("/white.jpg")}}}},
                         {"description", {Picture("/d1.jpg"), Picture("/d2.jpg")}},
                         {"video", nullptr}}));
    EXPECT_EQ(lines[0].rfind("{\"page\":", 0), 0u) << "the page comes first";
    const nlohmann::json second = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(second["item"], "");
    EXPECT_EQ(second["options"], nlohmann::json::array());
    EXPECT_EQ(second["description"], nlohmann::json::array());
    EXPECT_TRUE(site.Requests().empty());
    EXPECT_TRUE(fs::is_empty(save.Path()));

    // jq, the reader people pipe it into, reads it too.
    if (::access("/usr/bin/jq", X_OK) == 0) {
        const std::string json = File("out.jsonl", result.out);
        test::ProgramSetup fromFile;
        fromFile.inFile = json;
        const auto jq = test::RunProgram({"/usr/bin/jq", "-r", ".title"}, fromFile);
        EXPECT_EQ(jq.exitCode, 0) << jq.err;
        EXPECT_EQ(jq.out, "Apple/苹果 \"iPhone\" 11\n\n");
    }
}

TEST_F(ItemListCliTest, StatusLineCountsPagesAndPictures) {
    const std::string a = Page("a.html", {"1", "a", {Picture("/a1.jpg"), Picture("/a2.jpg")}, {}, {}, {}});
    const std::string b = Page("b.html", {"2", "b", {Picture("/b1.jpg")}, {}, {}, {}});
    site.Answer({Ok(PictureBytes("jpg", 2000, 1)), Ok(PictureBytes("jpg", 2000, 2)), NotFound()});
    test::ProgramSetup onTerminal;
    onTerminal.errColumns = 60;
    const auto result = Cli({a, b, save.Path().string()}, onTerminal);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.err.find("progress "), std::string::npos);
    const auto drawn = StatusLines(result.err);
    ASSERT_FALSE(drawn.empty()) << result.err;
    EXPECT_EQ(drawn.front(), "page 1/2  reading the page...");
    EXPECT_NE(std::find_if(drawn.begin(), drawn.end(),
                           [](const std::string& line) {
                               return line.rfind("page 1/2 [", 0) == 0 &&
                                      line.find("2/2 pictures") != std::string::npos;
                           }),
              drawn.end())
        << result.err;
    for (const std::string& line : drawn)
        EXPECT_LT(line.size(), 60u) << line;
    // A failure stands on a line of its own, the status line ended before it.
    EXPECT_NE(result.err.find("\x1b[K\r\nfotomanta-cli: " + b + ": picture 1 of 1 ("), std::string::npos)
        << result.err;
}

TEST_F(ItemListCliTest, WaitPausesBetweenFetchedPagesOnly) {
    const std::string first = test::ItemPageText({"11", "x", {Picture("/x.jpg")}, {}, {}, {}});
    const std::string second = test::ItemPageText({"12", "y", {Picture("/y.jpg")}, {}, {}, {}});
    site.Answer({Ok(first, "text/html"), Ok(second, "text/html")});
    const auto start = std::chrono::steady_clock::now();
    const auto result =
        Cli({"--list", "--wait", "0.6", Picture("/item.htm?id=11"), Picture("/item.htm?id=12")});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Lines(result.out), (std::vector<std::string>{Picture("/x.jpg"), Picture("/y.jpg")}));
    EXPECT_GE(took, std::chrono::milliseconds(600)) << "one pause, between the two fetched pages";
}

TEST_F(ItemListCliTest, WaitComesBeforeAFetchedPageThatFollowsAnotherAndNowhereElse) {
    const std::string first = test::ItemPageText({"11", "x", {Picture("/x.jpg")}, {}, {}, {}});
    const std::string second = test::ItemPageText({"12", "y", {Picture("/y.jpg")}, {}, {}, {}});
    const std::string savedA = Page("a.html", {"13", "a", {Picture("/a.jpg")}, {}, {}, {}});
    const std::string savedB = Page("b.html", {"14", "b", {Picture("/b.jpg")}, {}, {}, {}});
    const std::string picture = PictureBytes("jpg", 100, 1);
    site.Answer({Ok(picture), Ok(first, "text/html"), Ok(picture), Ok(picture), Ok(second, "text/html"),
                 Ok(picture)});
    test::ProgramSetup onTerminal;
    onTerminal.errColumns = 80;
    const auto result = Cli({"--wait", "0.05", savedA, Picture("/item.htm?id=11"), savedB,
                             Picture("/item.htm?id=12"), save.Path().string()},
                            onTerminal);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test::FilesUnder(OnlyRunFolder()).size(), 4u) << result.err;
    std::vector<std::string> waits;
    for (const std::string& line : StatusLines(result.err)) {
        if (line.find("waiting") != std::string::npos)
            waits.push_back(line);
    }
    // Not before the first fetched page, nor before a saved one.
    EXPECT_EQ(waits, std::vector<std::string>{"page 4/4  waiting 0.05 s..."}) << result.err;
}

// The error file keeps the page under way and those not reached, also when it is the list read:
// the retry of the README.
TEST_F(ItemListCliTest, InterruptInTheMiddleOfAListLeavesNoCutFileSumsUpAndKeepsWhatIsLeft) {
    struct Case {
        int signal;
        int status;
        bool retry;  // -i FILE --error-file FILE, else the pages as arguments
    };
    const Case cases[] = {{SIGINT, 130, false}, {SIGTERM, 143, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        fs::remove_all(save.Path());
        fs::create_directory(save.Path());
        const std::string firstPicture = PictureBytes("jpg", 1000, 1);
        const std::string big = PictureBytes("png", 3'000'000, 2);
        auto reached = std::make_shared<Latch>();
        site.Perform({[&](ScriptedConnection& connection) { connection.Send(Ok(firstPicture).bytes); },
                      test::SlowPicture(big, big.size() / 3, reached)});
        const std::string a = Page("a.html", {"1", "first", {Picture("/1.jpg")}, {}, {}, {}});
        const std::string b = Page("b.html", {"2", "second", {Picture("/2.png")}, {}, {}, {}});
        const std::string c3 = Page("c.html", {"3", "third", {Picture("/3.png")}, {}, {}, {}});
        const std::string list = File("failed.txt", a + "\n" + b + "\n" + c3 + "\n");
        const std::vector<std::string> arguments =
            c.retry ? std::vector<std::string>{"-i", list, "--error-file", list, "-d", save.Path().string()}
                    : std::vector<std::string>{"--error-file", list, a, b, c3, save.Path().string()};
        const auto result = test::RunSignalled(
            [&](const test::ProgramSetup& setup) { return Cli(arguments, setup); }, c.signal, reached);
        EXPECT_EQ(result.exitCode, c.status) << result.err;
        const fs::path run = OnlyRunFolder();
        EXPECT_EQ(test::FilesUnder(run), (Files{{"1 first/1.jpg", firstPicture}}))
            << "no cut file of the second item";
        EXPECT_TRUE(fs::is_empty(run / "2 second"));
        EXPECT_FALSE(fs::exists(run / "3 third"));
        EXPECT_EQ(LastLine(result.err),
                  "fotomanta-cli: interrupted; 1 of 3 pages saved in " + run.string() + " (1 picture)");
        EXPECT_EQ(test::ReadFile(list), b + "\n" + c3 + "\n")
            << "the interrupted page and the one not reached";
        std::vector<fs::path> left(fs::directory_iterator(PagesFolder()), {});
        EXPECT_EQ(left.size(), 4u) << "no temporary file is left beside the error file";
    }
}

TEST_F(ItemListCliTest, ErrorFileKeepsEveryPageWhenAFailureEndsTheList) {
    const std::string a = Page("a.html", {"1", "first", {Picture("/1.jpg")}, {}, {}, {}});
    const std::string b = Page("b.html", {"2", "second", {Picture("/2.png")}, {}, {}, {}});
    const std::string errors = Missing("failed.txt");
    // The run folder cannot be made: the first page ends the list.
    const std::string nowhere = (save.Path() / "none").string();
    const auto result = Cli({"-q", "--error-file", errors, "-d", nowhere, a, b});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(Lines(result.err).front(), "fotomanta-cli: cannot create the run folder in " + nowhere +
                                             ": the save folder does not exist.");
    EXPECT_EQ(test::ReadFile(errors), a + "\n" + b + "\n");
    EXPECT_TRUE(site.Requests().empty());
}

TEST_F(ItemListCliTest, RepeatedItemCountsAsSavedOnlyWhenItsFirstCopyWas) {
    const std::string picture = PictureBytes("jpg", 100, 1);
    const std::string failing = Page("a.html", {"101", "a", {Picture("/a1.jpg")}, {}, {}, {}});
    const std::string again = Page("b.html", {"101", "a", {Picture("/a1.jpg")}, {}, {}, {}});
    const std::string saved = Page("c.html", {"102", "c", {Picture("/c1.jpg")}, {}, {}, {}});
    const std::string savedAgain = Page("d.html", {"102", "c", {Picture("/c1.jpg")}, {}, {}, {}});
    const std::string errors = Missing("failed.txt");
    site.Answer({NotFound(), Ok(picture)});
    const auto result =
        Cli({"--error-file", errors, failing, again, saved, savedAgain, save.Path().string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const fs::path run = OnlyRunFolder();
    const auto lines = Lines(result.err);
    ASSERT_GE(lines.size(), 3u) << result.err;
    EXPECT_EQ(lines[lines.size() - 3],
              "fotomanta-cli: 2 of 4 pages saved in " + run.string() + " (1 picture); 2 failed");
    EXPECT_EQ(lines[lines.size() - 2], "fotomanta-cli: " + failing + ": 1 of 1 pictures failed.");
    EXPECT_EQ(lines.back(), "fotomanta-cli: " + again + " is item 101 again, which failed from " + failing +
                                "; not tried twice.");
    EXPECT_EQ(test::ReadFile(errors), failing + "\n" + again + "\n");
    EXPECT_EQ(site.Requests().size(), 2u) << "neither repeat is fetched";
}

TEST_F(ItemListCliTest, JsonTellsAFailedPageAndAFailedDescription) {
    const std::string described =
        Page("a.html", {"1", "a", {Picture("/a1.jpg")}, {}, {}, Picture("/desc.js")});
    const std::string missing = Missing("missing.html");
    site.Answer({NotFound()});
    const auto result = Cli({"--json", described, missing});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const auto lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 2u) << result.out;
    const nlohmann::json first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first["description"], nlohmann::json::array());
    EXPECT_EQ(first["description_error"],
              "the description of " + described + " could not be read: HTTP/1.1 404 Not Found.");
    EXPECT_EQ(nlohmann::json::parse(lines[1]),
              (nlohmann::json{{"page", missing}, {"error", "PAGE " + missing + " does not exist."}}));
    EXPECT_EQ(lines[1].rfind("{\"page\":", 0), 0u) << "the page comes first";
}

TEST_F(ItemListCliTest, SaveFolderIsNamedByDirectoryOrIsAnExistingFolderAndNeverAPage) {
    const std::string a = Page("a.html", {"1", "a", {Picture("/a1.jpg")}, {}, {}, {}});
    const std::string folder = save.Path().string();
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int exit;
        std::string errLine;  // the first line on stderr; empty: none
    };
    const Case cases[] = {
        {"a missing .html is a page",
         {a, Missing("gone.html")},
         1,
         "fotomanta-cli: PAGE " + Missing("gone.html") + " does not exist."},
        {"so is a missing .HTM",
         {a, Missing("gone.HTM")},
         1,
         "fotomanta-cli: PAGE " + Missing("gone.HTM") + " does not exist."},
        {"an existing folder is the save folder", {a, folder}, 0, ""},
        {"neither",
         {a, Missing("gone")},
         2,
         "fotomanta-cli: the last argument " + Missing("gone") +
             " is neither a page nor an existing folder (-d FOLDER names the save folder)"},
        {"beside -i too",
         {"-i", File("list.txt", a + "\n"), Missing("gone")},
         2,
         "fotomanta-cli: the last argument " + Missing("gone") +
             " is neither a page nor an existing folder (-d FOLDER names the save folder)"},
        {"with -d every argument is a page",
         {"-d", folder, a, folder},
         1,
         "fotomanta-cli: PAGE " + folder + " is a folder, not a file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments{"--list"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto result = Cli(arguments);
        EXPECT_EQ(result.exitCode, c.exit) << result.err;
        EXPECT_EQ(Lines(result.err).empty() ? "" : Lines(result.err).front(), c.errLine) << result.err;
        const std::vector<std::string> listed =
            c.exit == 2 ? std::vector<std::string>{} : std::vector<std::string>{Picture("/a1.jpg")};
        EXPECT_EQ(Lines(result.out), listed);
    }

    // -d saves there, whatever the last argument is.
    site.Answer({Ok(PictureBytes("jpg", 100, 1)), Ok(PictureBytes("jpg", 100, 2))});
    const std::string b = Page("b", {"2", "b", {Picture("/b1.jpg")}, {}, {}, {}});
    const auto saved = Cli({"-q", "--directory", folder, a, b});
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(test::FilesUnder(OnlyRunFolder()).size(), 2u) << saved.err;
}

}  // namespace
}  // namespace fotomanta
