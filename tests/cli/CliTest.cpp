#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "RecordingOpener.h"
#include "RunProgram.h"
#include "support/FolderFiles.h"
#include "support/Latch.h"
#include "support/RunSite.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

using test::FilesIn;
using test::LastLine;
using test::Latch;
using test::Lines;
using test::NotFound;
using test::Ok;
using test::ReadFile;
using test::Reply;
using test::ScriptedConnection;
using test::ScriptedServer;

std::string FirstLine(const std::string& text) {
    const auto lines = Lines(text);
    return lines.empty() ? "" : lines.front();
}

// A picture answer that is sent in two parts: the head and `sentFirst` bytes of the body, then,
// after `reached` is set, the rest in small slow pieces, until the client goes.
ScriptedServer::Step SlowPicture(std::string body, std::size_t sentFirst, std::shared_ptr<Latch> reached) {
    return [body = std::move(body), sentFirst, reached](ScriptedConnection& connection) {
        const std::string head =
            "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n";
        connection.Send(head + body.substr(0, sentFirst));
        reached->Set();
        connection.SendInPieces(std::string_view(body).substr(sentFirst), 4096,
                                std::chrono::milliseconds(20));
    };
}

// Runs fotomanta-cli against a scripted shop, with an opener that records its arguments.
class CliTest : public ::testing::Test {
protected:
    test::ProgramResult Cli(std::vector<std::string> arguments, test::ProgramSetup setup = {}) {
        arguments.insert(arguments.begin(), FOTOMANTA_CLI);
        setup.environment.push_back(m_opener.Environment());
        return test::RunProgram(arguments, setup);
    }

    // Runs the CLI and sends it `signal` once the server's script sets `reached`.
    test::ProgramResult CliSignalled(std::vector<std::string> arguments, int signal,
                                     const std::shared_ptr<Latch>& reached, test::ProgramSetup setup = {}) {
        std::thread sender;
        setup.started = [&](pid_t pid) {
            sender = std::thread([pid, signal, reached] {
                if (reached->Wait())
                    ::kill(pid, signal);
            });
        };
        auto result = Cli(std::move(arguments), setup);
        if (sender.joinable()) {
            // A run that ended before the signal leaves the sender waiting: release it.
            reached->Set();
            sender.join();
        }
        return result;
    }

    // The item page listing /1.jpg ... /count.jpg of the site.
    Reply ItemPage(int count) {
        return Ok(test::ItemPageWith(site.PictureLinks(count), site.Picture("/decoy.jpg")), "text/html");
    }

    // A script step that answers with `reply`.
    static ScriptedServer::Step Answer(Reply reply) {
        return [reply = std::move(reply)](ScriptedConnection& connection) { connection.Send(reply.bytes); };
    }

    // A script step that answers nothing: it sets `reached` and waits until the client goes.
    static ScriptedServer::Step Hold(std::shared_ptr<Latch> reached) {
        return [reached](ScriptedConnection& connection) {
            reached->Set();
            while (!connection.ReadRequest().empty()) {
            }
        };
    }

    // The one run folder in the save folder, or "" when there is none.
    std::filesystem::path OnlyRunFolder() const {
        std::vector<std::filesystem::path> folders(std::filesystem::directory_iterator(save.Path()), {});
        return folders.size() == 1 ? folders[0] : std::filesystem::path();
    }

    // Serves the item page listing `count` pictures, then `pictures`.
    void Serve(int count, std::vector<Reply> pictures) {
        std::vector<Reply> replies{ItemPage(count)};
        for (Reply& picture : pictures)
            replies.push_back(std::move(picture));
        site.Answer(std::move(replies));
    }

    std::string Opened() const { return m_opener.Opened(); }

    test::TempDir save;
    test::RunSite site;

private:
    test::RecordingOpener m_opener;
};

TEST_F(CliTest, WrongArgumentsSayWhatIsWrongAndExitWithTwo) {
    // Nothing may reach the shop or the save folder; a refusal that fails would ask only our server.
    const std::string folder = save.Path().string();
    const std::string page = site.ItemPage();
    struct Case {
        std::vector<std::string> arguments;
        std::string firstLine;  // of stderr
    };
    const Case cases[] = {
        {{}, "fotomanta-cli: missing ADDRESS"},
        {{"--list"}, "fotomanta-cli: missing ADDRESS"},
        {{"-q", "--"}, "fotomanta-cli: missing ADDRESS"},
        {{"--bogus", page}, "fotomanta-cli: unknown option '--bogus'"},
        {{"--lis", page}, "fotomanta-cli: unknown option '--lis'"},
        {{page, "--quiet", "-v"}, "fotomanta-cli: unknown option '-v'"},
        {{page, "-pictures"}, "fotomanta-cli: unknown option '-pictures'"},
        {{"a", "b", "c"}, "fotomanta-cli: too many arguments"},
        {{"--", page, folder, "--"}, "fotomanta-cli: too many arguments"},
        {{page, ""}, "fotomanta-cli: SAVE_FOLDER is empty (leave it out to save into the current directory)"},
        {{"--list", page, ""},
         "fotomanta-cli: SAVE_FOLDER is empty (leave it out to save into the current directory)"},
        {{page + "\xff", folder}, "fotomanta-cli: an argument is not UTF-8"},
        {{"--list", page + "\xc0\x80"}, "fotomanta-cli: an argument is not UTF-8"},
        {{page, folder + "/\xed\xa0\x80"}, "fotomanta-cli: an argument is not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front() + " ... (" + c.firstLine + ")");
        const auto result = Cli(c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(FirstLine(result.err), c.firstLine) << result.err;
        const auto lines = Lines(result.err);
        ASSERT_GE(lines.size(), 3u) << result.err;
        EXPECT_EQ(lines[lines.size() - 2],
                  "usage: fotomanta-cli [-q] [--list] [--open] ADDRESS [SAVE_FOLDER]");
        EXPECT_EQ(lines.back(), "Try 'fotomanta-cli --help' for more.");
        EXPECT_TRUE(result.out.empty());
    }
    // A save folder that begins with "-" is told how to pass it, and then goes through.
    const auto hinted = Cli({page, "-pictures"});
    EXPECT_EQ(Lines(hinted.err).at(1),
              "fotomanta-cli: put -- before an ADDRESS or SAVE_FOLDER that begins with -");
    EXPECT_TRUE(site.Requests().empty());
    EXPECT_TRUE(std::filesystem::is_empty(save.Path()));
}

TEST_F(CliTest, DashesThatAreNoOptionsArePositional) {
    // Relative save folders, resolved in the save folder, where each case has its own.
    struct Case {
        std::vector<std::string> arguments;  // ADDRESS stands for the item page
        std::string saveFolder;
    };
    const Case cases[] = {
        {{"ADDRESS", "-"}, "-"},
        {{"-q", "ADDRESS", "-"}, "-"},
        {{"--", "ADDRESS", "-pictures"}, "-pictures"},
        {{"ADDRESS", "--", "--"}, "--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back() + " after " + c.arguments.front());
        std::filesystem::remove_all(save.Path() / c.saveFolder);
        std::filesystem::create_directory(save.Path() / c.saveFolder);
        Serve(1, {Ok("one")});
        std::vector<std::string> argv{
            "/bin/sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "sh", save.Path().string(), FOTOMANTA_CLI};
        for (const std::string& argument : c.arguments)
            argv.push_back(argument == "ADDRESS" ? site.ItemPage() : argument);
        const auto result = test::RunProgram(argv);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string runFolder = LastLine(result.out);
        EXPECT_EQ(runFolder.rfind(c.saveFolder + "/主图", 0), 0u) << runFolder;
        EXPECT_EQ(ReadFile(save.Path() / runFolder / "1.jpg"), "one");
    }
}

// The help's table of exit statuses, each status with its text.
std::map<int, std::string> ExitStatusTable(const std::string& help) {
    std::map<int, std::string> table;
    const auto lines = Lines(help);
    auto line = std::find(lines.begin(), lines.end(), "Exit status:");
    int last = -1;
    for (++line; line != lines.end() && !line->empty(); ++line) {
        std::istringstream fields(*line);
        int status = -1;
        if (fields >> status) {
            last = status;
            std::getline(fields >> std::ws, table[last]);
        } else if (last >= 0) {
            table[last] += " " + line->substr(line->find_first_not_of(' '));
        }
    }
    return table;
}

TEST_F(CliTest, HelpListsEveryExitStatusThatTheProgramGives) {
    const auto help = Cli({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    EXPECT_EQ(Cli({"-h"}).out, help.out);
    const std::map<int, std::string> table = ExitStatusTable(help.out);

    // One way to each status, with a word that the help's line for it must hold.
    struct Case {
        const char* name;
        int status;
        const char* word;
        std::function<test::ProgramResult()> run;
    };
    const std::string folder = save.Path().string();
    const Case cases[] = {
        {"finished", 0, "finished",
         [&] {
             Serve(1, {Ok("one")});
             return Cli({site.ItemPage(), folder});
         }},
        {"failure", 1, "failure",
         [&] {
             site.Answer({});
             return Cli({site.ItemPage(), folder});
         }},
        {"stdout not writable", 1, "stdout",
         [&] {
             test::ProgramSetup toFull;
             toFull.outFile = "/dev/full";
             return Cli({"--version"}, toFull);
         }},
        {"reminder", 2, "reminder",
         [&] {
             return Cli({"", folder});
         }},
        {"wrong arguments", 2, "arguments", [&] { return Cli({"--bogus"}); }},
        {"Ctrl-C", 130, "SIGINT",
         [&] {
             auto reached = std::make_shared<Latch>();
             site.Perform({Hold(reached)});
             return CliSignalled({site.ItemPage(), folder}, SIGINT, reached);
         }},
        {"SIGTERM", 143, "SIGTERM",
         [&] {
             auto reached = std::make_shared<Latch>();
             site.Perform({Hold(reached)});
             return CliSignalled({site.ItemPage(), folder}, SIGTERM, reached);
         }},
    };
    std::map<int, int> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = c.run();
        EXPECT_EQ(result.exitCode, c.status) << result.err;
        ++seen[result.exitCode];
        ASSERT_EQ(table.count(c.status), 1u) << "no line for " << c.status << " in:\n" << help.out;
        EXPECT_NE(table.at(c.status).find(c.word), std::string::npos) << table.at(c.status);
    }
    for (const auto& [status, text] : table)
        EXPECT_EQ(seen.count(status), 1u)
            << "the help names " << status << " (" << text << "), which no case gives";
}

TEST_F(CliTest, VersionIsTheProjectVersion) {
    const auto result = Cli({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "fotomanta-cli " FOTOMANTA_VERSION "\n");
    EXPECT_TRUE(result.err.empty());
}

TEST_F(CliTest, UnwritableStdoutIsAFailure) {
    test::ProgramSetup toFull;
    toFull.outFile = "/dev/full";
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases{
        {"help", {"--help"}},
        {"list", {"--list", site.ItemPage()}},
        {"run", {site.ItemPage(), save.Path().string()}},
    };
    for (const auto& [name, arguments] : cases) {
        SCOPED_TRACE(name);
        Serve(1, {Ok("one")});
        const auto result = Cli(arguments, toFull);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(LastLine(result.err),
                  "fotomanta-cli: cannot write to standard output: No space left on device");
    }
}

TEST_F(CliTest, EmptyAddressIsTheReminder) {
    const auto result = Cli({"", save.Path().string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "提醒: 请先添加淘宝地址!!\n");
    EXPECT_TRUE(site.Requests().empty());
    EXPECT_TRUE(std::filesystem::is_empty(save.Path()));
}

TEST_F(CliTest, RunPrintsProgressAndEndsWithTheRunFolder) {
    Serve(3, {Ok("one"), Ok("two"), Ok("three")});
    const auto result = Cli({site.ItemPage(), save.Path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err,
              "progress 2/8\nprogress 2/3\nprogress 3/3\nprogress 3/3\nprogress 3/3\nprogress 3/3\n"
              "确认: 图片下载完毕，是否打开\n"
              "fotomanta-cli: the save folder was not opened (--open opens it)\n");
    const std::filesystem::path runFolder = LastLine(result.out);
    EXPECT_EQ(runFolder.parent_path(), save.Path());
    EXPECT_EQ(runFolder.filename().string().rfind("主图", 0), 0u) << runFolder;
    EXPECT_EQ(ReadFile(runFolder / "1.jpg"), "one");
    EXPECT_EQ(ReadFile(runFolder / "3.jpg"), "three");
}

TEST_F(CliTest, OpenAnswersOkAndOpensTheSaveFolder) {
    Serve(1, {Ok("one")});
    const std::string folder = save.Path().string() + "/";
    const auto result = Cli({"--open", site.ItemPage(), folder});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Opened(), "[" + folder + "]\n");
    EXPECT_EQ(LastLine(result.out).rfind(folder + "/主图", 0), 0u)
        << "two separators in a row: " << result.out;
}

TEST_F(CliTest, ListPrintsTheLinksAndWritesNothing) {
    const std::vector<std::string> links{site.Picture("/1.jpg"), site.Picture("/主图/2.jpg"),
                                         site.Picture("/1.jpg")};
    site.Answer({Ok(test::ItemPageWith(links, site.Picture("/decoy.jpg")), "text/html; charset=utf-8")});
    const auto result = Cli({"--list", site.ItemPage(), save.Path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, links[0] + "\n" + links[1] + "\n" + links[2] + "\n") << "UTF-8, in page order";
    EXPECT_TRUE(std::filesystem::is_empty(save.Path()));
    EXPECT_EQ(site.Requests().size(), 1u);
}

TEST_F(CliTest, FailureShowsItsMessageAndWhereThePicturesAre) {
    struct Case {
        const char* name;
        std::vector<Reply> replies;  // empty: the connection closes without an answer
        std::string saveFolder;
        std::string message;  // the run's message on stderr, its lines; a prefix when it ends in "*"
        int saved;            // pictures saved before the failure; -1: no run folder
        int count;            // pictures on the page
    };
    const std::string folder = save.Path().string();
    const std::string missing = (save.Path() / "missing").string();
    // An answer whose status line is empty fails with an empty message, which keeps its line.
    const Reply noStatusLine{"\r\nContent-Length: 0\r\n\r\n"};
    const std::string emptyMessage = "\nfotomanta-cli: the run failed with an empty message";
    const Case cases[] = {
        {"page connection closed", {}, folder, "Connection Closed Gracefully.", -1, 0},
        {"save folder missing", {ItemPage(0)}, missing, "Invalid file name - " + missing + "/主图*", -1, 0},
        {"first picture not found", {ItemPage(2), NotFound()}, folder, "HTTP/1.1 404 Not Found.", 0, 2},
        {"third picture not found",
         {ItemPage(3), Ok("one"), Ok("two"), NotFound()},
         folder,
         "HTTP/1.1 404 Not Found.",
         2,
         3},
        {"page without a status line", {noStatusLine}, folder, emptyMessage, -1, 0},
        {"second picture without a status line",
         {ItemPage(2), Ok("one"), noStatusLine},
         folder,
         emptyMessage,
         1,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(save.Path());
        std::filesystem::create_directory(save.Path());
        site.Answer(c.replies);
        const auto result = Cli({site.ItemPage(), c.saveFolder});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.out.empty());
        EXPECT_EQ(result.err.find("确认"), std::string::npos);
        auto lines = Lines(result.err);
        if (c.saved >= 0) {
            // One line more, after the run's message: the run folder and what it holds.
            const std::filesystem::path runFolder = OnlyRunFolder();
            ASSERT_FALSE(runFolder.empty());
            EXPECT_EQ(lines.back(), "fotomanta-cli: " + std::to_string(c.saved) + " of " +
                                        std::to_string(c.count) + " pictures saved in " + runFolder.string());
            EXPECT_EQ(FilesIn(runFolder).size(), static_cast<std::size_t>(c.saved));
            lines.pop_back();
        }
        const auto expected = Lines(c.message);
        if (lines.size() < expected.size()) {
            ADD_FAILURE() << "the message's lines are missing: [" << result.err << "]";
            continue;
        }
        const std::vector<std::string> message(lines.end() - static_cast<long>(expected.size()), lines.end());
        if (c.message.back() == '*') {
            EXPECT_EQ(message[0].rfind(c.message.substr(0, c.message.size() - 1), 0), 0u) << message[0];
            EXPECT_EQ(message[0].back(), '.') << "the failure display appends a full stop";
        } else {
            EXPECT_EQ(message, expected) << "the run's message, exactly, on a line of its own";
        }
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(CliTest, PageWithoutPictureAddressesWarns) {
    const std::string warning = "fotomanta-cli: no picture addresses found on the page";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool asks;  // the closing question shows
    };
    const Case cases[] = {
        {"run", {site.ItemPage(), save.Path().string()}, true},
        {"list", {"--list", site.ItemPage()}, false},
        {"quiet run", {"-q", site.ItemPage(), save.Path().string()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(save.Path());
        std::filesystem::create_directory(save.Path());
        site.Answer({ItemPage(0)});
        const auto result = Cli(c.arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const auto lines = Lines(result.err);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1) << result.err;
        EXPECT_EQ(result.err.find("确认: 图片下载完毕，是否打开") != std::string::npos, c.asks) << result.err;
    }
    // The run itself is as it was: an empty run folder, and the question unless quiet.
    EXPECT_TRUE(std::filesystem::is_empty(OnlyRunFolder()));
}

TEST_F(CliTest, QuietShowsNoProgressNorQuestionButFailures) {
    Serve(2, {Ok("one"), Ok("two")});
    const auto quiet = Cli({"--quiet", site.ItemPage(), save.Path().string()});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(std::filesystem::path(LastLine(quiet.out)).parent_path(), save.Path());

    site.Answer({ItemPage(2), Ok("one"), NotFound()});
    // Another save folder: a second run within the same second would find the run folder taken.
    std::filesystem::create_directory(save.Path() / "again");
    const auto failed = Cli({"-q", site.ItemPage(), (save.Path() / "again").string()});
    EXPECT_EQ(failed.exitCode, 1);
    const auto lines = Lines(failed.err);
    ASSERT_EQ(lines.size(), 2u) << failed.err;
    EXPECT_EQ(lines[0], "HTTP/1.1 404 Not Found.");
    EXPECT_EQ(lines[1].rfind("fotomanta-cli: 1 of 2 pictures saved in ", 0), 0u) << lines[1];
}

TEST_F(CliTest, OpenerThatCannotStartIsToldButTheRunSucceeds) {
    Serve(1, {Ok("one")});
    test::ProgramSetup missingOpener;
    missingOpener.environment.push_back("FOTOMANTA_OPENER=" + (save.Path() / "no-such-opener").string());
    std::vector<std::string> arguments{FOTOMANTA_CLI, "--open", site.ItemPage(), save.Path().string()};
    // Started without the fixture's recording opener.
    const auto result = test::RunProgram(arguments, missingOpener);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(LastLine(result.err), "fotomanta-cli: could not start '" +
                                        (save.Path() / "no-such-opener").string() +
                                        "' to open the save folder");
    EXPECT_EQ(std::filesystem::path(LastLine(result.out)).parent_path(), save.Path());
}

TEST_F(CliTest, PictureTooLargeForMemoryIsAFailureNotAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
    // The second picture announces more bytes than the program may hold and sends until refused.
    site.Perform({Answer(ItemPage(2)), Answer(Ok("one")), [](ScriptedConnection& connection) {
                      connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\n");
                      const std::string chunk(65536, 'x');
                      while (connection.Send(chunk)) {
                      }
                  }});
    const auto result = test::RunProgram({"/bin/sh", "-c", "ulimit -v 400000 && exec \"$0\" \"$1\" \"$2\"",
                                          FOTOMANTA_CLI, site.ItemPage(), save.Path().string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const auto lines = Lines(result.err);
    ASSERT_GE(lines.size(), 2u) << result.err;
    EXPECT_NE(lines[lines.size() - 2].find("memory"), std::string::npos) << result.err;
    EXPECT_EQ(lines.back(), "fotomanta-cli: 1 of 2 pictures saved in " + OnlyRunFolder().string());
#endif
}

TEST_F(CliTest, RemovedCurrentDirectoryIsRefused) {
    const std::filesystem::path gone = save.Path() / "gone";
    std::filesystem::create_directory(gone);
    // The shell removes its own current directory before the program starts in it.
    const auto result = test::RunProgram({"/bin/sh", "-c", "cd \"$1\" && rmdir \"$1\" && exec \"$2\" \"$3\"",
                                          "sh", gone.string(), FOTOMANTA_CLI, site.ItemPage()},
                                         std::vector<std::string>{});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(FirstLine(result.err),
              "fotomanta-cli: the current directory no longer exists; give a SAVE_FOLDER");
    EXPECT_TRUE(site.Requests().empty());
    EXPECT_TRUE(std::filesystem::is_empty(save.Path()));
}

TEST_F(CliTest, InterruptNeverLeavesACutPicture) {
    const std::string big(3'000'000, 'b');
    struct Case {
        const char* name;
        int signal;
        std::size_t sentFirst;  // of the second picture, before the signal
    };
    // The signal comes while the second picture is still arriving (a third of it sent), or right
    // after it has been sent whole, when the program is reading its last bytes, writing its file or
    // asking for the third.
    const Case cases[] = {{"SIGINT during the download", SIGINT, big.size() / 3},
                          {"SIGTERM during the download", SIGTERM, big.size() / 3},
                          {"SIGINT around the save", SIGINT, big.size()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(save.Path());
        std::filesystem::create_directory(save.Path());
        auto reached = std::make_shared<Latch>();
        // The third picture never comes: the run cannot end before the signal.
        site.Perform({Answer(ItemPage(3)), Answer(Ok("one")), SlowPicture(big, c.sentFirst, reached),
                      Hold(std::make_shared<Latch>())});
        const auto result = CliSignalled({site.ItemPage(), save.Path().string()}, c.signal, reached);
        EXPECT_EQ(result.exitCode, 128 + c.signal) << result.err;
        EXPECT_TRUE(result.out.empty());

        const std::filesystem::path runFolder = OnlyRunFolder();
        ASSERT_FALSE(runFolder.empty());
        const test::Files files = FilesIn(runFolder);
        const std::string served[] = {"one", big};
        ASSERT_LE(files.size(), 2u);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string name = std::to_string(i + 1) + ".jpg";
            ASSERT_EQ(files.count(name), 1u) << "the files are 1.jpg to n.jpg";
            EXPECT_TRUE(files.at(name) == served[i])
                << name << " is cut: " << files.at(name).size() << " bytes";
        }
        if (c.sentFirst < big.size()) {
            EXPECT_EQ(files.size(), 1u) << "a picture not received whole is never written";
        }
        EXPECT_EQ(LastLine(result.err), "fotomanta-cli: interrupted; " + std::to_string(files.size()) +
                                            " of 3 pictures saved in " + runFolder.string());
    }
}

// True once `signal`, sent to process `pid`, is no longer pending: its handler has been entered.
bool Delivered(pid_t pid, int signal) {
    for (int i = 0; i < 3000; ++i) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::uint64_t pending = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0)
                pending |= std::stoull(line.substr(7), nullptr, 16);
        }
        if ((pending & (std::uint64_t{1} << (signal - 1))) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A picture file that the program writes into a pipe: the test holds its reading end, so the write
// stays under way until the test reads.
struct BlockedWrite {
    Latch opened;
    int reader = -1;
    std::string drained;  // what the program wrote into it
    ~BlockedWrite() {
        if (reader >= 0)
            ::close(reader);
    }
};

// Waits until `fd` can be read, at most `limit`.
bool Readable(int fd, std::chrono::milliseconds limit) {
    pollfd wait{fd, POLLIN, 0};
    return ::poll(&wait, 1, static_cast<int>(limit.count())) == 1 && (wait.revents & POLLIN) != 0;
}

TEST_F(CliTest, SignalDuringAFileWriteLetsItEndUnlessItComesTwice) {
    // Far more than a pipe holds: the write blocks until the test reads.
    const std::string second(1'000'000, '2');
    struct Case {
        const char* name;
        std::vector<int> signals;  // sent one after the other while 2.jpg is being written
        int status;
        std::string lastLine;  // of stderr; RUN stands for the run folder
        bool whole;            // 2.jpg was written whole
    };
    const Case cases[] = {
        {"SIGINT", {SIGINT}, 130, "fotomanta-cli: interrupted; 2 of 3 pictures saved in RUN", true},
        {"SIGTERM", {SIGTERM}, 143, "fotomanta-cli: interrupted; 2 of 3 pictures saved in RUN", true},
        {"SIGINT twice",
         {SIGINT, SIGINT},
         130,
         "fotomanta-cli: interrupted again; 1 of 3 pictures saved in RUN; 2.jpg may be incomplete",
         false},
        {"SIGTERM twice",
         {SIGTERM, SIGTERM},
         143,
         "fotomanta-cli: interrupted again; 1 of 3 pictures saved in RUN; 2.jpg may be incomplete",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(save.Path());
        std::filesystem::create_directory(save.Path());
        auto block = std::make_shared<BlockedWrite>();
        // Once the run folder exists, 2.jpg is made a pipe before the first picture is answered.
        site.Perform({Answer(ItemPage(3)),
                      [this, block](ScriptedConnection& connection) {
                          const std::filesystem::path pipe = OnlyRunFolder() / "2.jpg";
                          if (::mkfifo(pipe.c_str(), 0600) == 0)
                              block->reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                          block->opened.Set();
                          connection.Send(Ok("one").bytes);
                      },
                      Answer(Ok(second)), Hold(std::make_shared<Latch>())});
        std::thread sender;
        test::ProgramSetup setup;
        setup.started = [&](pid_t pid) {
            sender = std::thread([&, pid] {
                if (!block->opened.Wait() || block->reader < 0 ||
                    !Readable(block->reader, std::chrono::seconds(30)))
                    return;
                // The program is inside the write now, and stays there until the pipe is read.
                for (const int signal : c.signals) {
                    ::kill(pid, signal);
                    if (!Delivered(pid, signal))
                        return;
                }
                // Read until the program closes the file, or ends.
                while (Readable(block->reader, std::chrono::seconds(30))) {
                    char chunk[65536];
                    const ssize_t got = ::read(block->reader, chunk, sizeof chunk);
                    if (got <= 0)
                        break;
                    block->drained.append(chunk, static_cast<std::size_t>(got));
                }
            });
        };
        const auto result = Cli({site.ItemPage(), save.Path().string()}, setup);
        block->opened.Set();
        if (sender.joinable())
            sender.join();
        const std::filesystem::path runFolder = OnlyRunFolder();
        ASSERT_FALSE(runFolder.empty());
        EXPECT_EQ(result.exitCode, c.status) << result.err;
        std::string lastLine = c.lastLine;
        lastLine.replace(lastLine.find("RUN"), 3, runFolder.string());
        EXPECT_EQ(LastLine(result.err), lastLine);
        EXPECT_EQ(ReadFile(runFolder / "1.jpg"), "one");
        EXPECT_EQ(block->drained == second, c.whole) << block->drained.size() << " bytes written";
        EXPECT_FALSE(std::filesystem::exists(runFolder / "3.jpg"));
        EXPECT_TRUE(result.out.empty());
    }
}

// The status lines drawn on a terminal: the texts between a carriage return and the erase to the
// line's end.
std::vector<std::string> StatusLines(const std::string& terminal) {
    std::vector<std::string> drawn;
    for (std::size_t at = terminal.find('\r'); at != std::string::npos; at = terminal.find('\r', at + 1)) {
        const std::size_t end = terminal.find("\x1b[K", at);
        const std::size_t line = terminal.find('\n', at);
        if (end != std::string::npos && (line == std::string::npos || end < line))
            drawn.push_back(terminal.substr(at + 1, end - at - 1));
    }
    return drawn;
}

TEST_F(CliTest, TerminalShowsAStatusLineThatFitsItsWidth) {
    // The width the terminal reports, and the one the line is drawn for: a terminal that does not
    // know its width reports 0 and gets the usual 80 columns.
    const std::pair<unsigned short, std::size_t> widths[] = {
        {24, 24}, {40, 40}, {80, 80}, {200, 200}, {0, 80}};
    for (const auto& [reported, columns] : widths) {
        SCOPED_TRACE(reported);
        std::filesystem::remove_all(save.Path());
        std::filesystem::create_directory(save.Path());
        Serve(3, {Ok(std::string(5000, 'x')), Ok("two"), Ok("three")});
        test::ProgramSetup onTerminal;
        onTerminal.errColumns = reported;
        const auto result = Cli({site.ItemPage(), save.Path().string()}, onTerminal);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err.find("progress "), std::string::npos) << "no piped lines on a terminal";
        const auto drawn = StatusLines(result.err);
        ASSERT_FALSE(drawn.empty()) << result.err;
        for (const std::string& line : drawn)
            EXPECT_LT(line.size(), columns) << "[" << line << "] would reach the last column";
        EXPECT_EQ(drawn.front(), "fetching the page...");
        EXPECT_NE(drawn.back().find("3/3 pictures"), std::string::npos) << drawn.back();
        EXPECT_NE(std::find_if(
                      drawn.begin(), drawn.end(),
                      [](const std::string& line) { return line.find("1/3 pictures") != std::string::npos; }),
                  drawn.end());
        if (columns >= 80) {
            EXPECT_NE(drawn.back().find("5.0 kB"), std::string::npos) << drawn.back();
        }
        // The status line is ended before the question, which starts a line of its own.
        EXPECT_NE(result.err.find("\x1b[K\r\n确认: "), std::string::npos) << result.err;
    }
}

TEST_F(CliTest, ListOnATerminalDrawsNoStatusLine) {
    site.Answer({ItemPage(2)});
    test::ProgramSetup onTerminal;
    onTerminal.errColumns = 80;
    const auto result = Cli({"--list", site.ItemPage()}, onTerminal);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(Lines(result.out).size(), 2u);
}

}  // namespace
}  // namespace fotomanta