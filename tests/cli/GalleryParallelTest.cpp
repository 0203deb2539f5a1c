// fotomanta-cli --gallery fetching an item's pictures several at once from nginx on 127.0.0.1: as
// streams on one HTTP/2 connection where nginx offers h2, over at most 6 kept connections with
// --http1.1 or over http://, one after another with --parallel-max 1; Ctrl-C in the middle.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "RunProgram.h"
#include "TlsCliTest.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/LoopbackNginx.h"

namespace fotomanta {
namespace {

namespace fs = std::filesystem;
using test::FilesIn;
using test::LastLine;
using test::LoopbackNginx;
using test::NginxLogEntry;
using test::PictureBytes;
using test::WriteFile;
using Certificate = test::TestAuthority::Certificate;

// The pictures of one item: 5 gallery, 6 option and 30 description pictures.
constexpr int kPictures = 41;

// Serves 41 small pictures from one nginx per test and checks, from nginx's own log, how the
// program spread its requests over connections and, from the run folder, that each file arrived
// whole. SetUp starts the server and writes the pictures, Page lists them in a saved page, and
// AllSaved gives the files a complete run must leave. Tests with several runs share that one
// server and its growing log, so they carry a count of earlier requests from case to case and
// empty the save folder before each run.
class GalleryParallelTest : public test::TlsCliTest {
protected:
    void SetUp() override {
        TlsCliTest::SetUp();
        // A skip in the base class's SetUp returns from that function alone, so without this check
        // the set-up would carry on and start nginx for a skipped test.
        if (IsSkipped())
            return;
        test::NginxSetup setup;
        const auto identity = Authority().Server(Certificate::Valid);
        setup.tls.push_back({identity.certificate, identity.key, 0, {}, false, true});
        // /slow/ comes at 64 KiB/s a request, so that a run is still under way when a signal comes.
        setup.serverDirectives =
            "    types { image/jpeg jpg; text/html html; }\n    location /slow/ { limit_rate 64k; }\n"
            "    location = /item.html { add_header Set-Cookie \"shop=1; Path=/\"; }\n";
        // limit_rate holds for each request by itself, so several slow pictures fetched at once do
        // not share the 64 KiB/s.
        m_nginx = std::make_unique<LoopbackNginx>(setup);
        ASSERT_TRUE(m_nginx->Ready()) << m_nginx->ErrorLog();
        // Sizes run from 20,100 to 24,100 bytes in steps of 100, so no two pictures are equal and
        // a mix-up of names shows in the comparison.
        for (int n = 1; n <= kPictures; ++n) {
            m_pictures.push_back(
                PictureBytes("jpg", 20'000 + 100 * static_cast<std::size_t>(n), static_cast<unsigned>(n)));
            WriteFile(Root() / "p" / std::to_string(n), m_pictures.back());
        }
    }

    // A saved page whose gallery lists every picture, at `base` + "/p/N".
    std::string Page(const std::string& base) {
        std::vector<std::string> addresses;
        for (int n = 1; n <= kPictures; ++n)
            addresses.push_back(base + "/p/" + std::to_string(n));
        return SavedPageFile(test::GalleryPage(addresses));
    }
    // Every picture as the run names it.
    test::Files AllSaved() const {
        // Built from m_pictures at the time of the call, so a test that replaces a picture there
        // gets the new bytes. The files are served without an extension, and .jpg follows from
        // their content.
        test::Files files;
        for (int n = 1; n <= kPictures; ++n)
            files[std::to_string(n) + ".jpg"] = m_pictures[static_cast<std::size_t>(n - 1)];
        return files;
    }
    // Empties the save folder for the next run of a test.
    void EmptySaveFolder() const {
        fs::remove_all(save.Path());
        fs::create_directory(save.Path());
    }
    // The requests of the last run, after the `earlier` of the runs before it.
    std::vector<NginxLogEntry> Log(std::size_t earlier = 0) const {
        auto log = m_nginx->Log(earlier + kPictures);
        // Drops the entries of earlier runs: with 41 earlier and 82 in the log, the last 41
        // remain. The min keeps the erase within a log that is shorter than expected, which then
        // comes back empty and fails the caller's check of the size.
        log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(std::min(earlier, log.size())));
        return log;
    }
};

TEST_F(GalleryParallelTest, PicturesComeAsStreamsOnOneHttp2ConnectionOrOverAtMostSixConnections) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool secure;
        const char* protocol;
        int fewestConnections;
        int mostConnections;
    };
    const Case cases[] = {
        {"HTTP/2 offered", {}, true, "HTTP/2.0", 1, 1},
        // A loaded machine may finish on fewer connections than it opens: only the most is sure.
        {"--http1.1", {"--http1.1"}, true, "HTTP/1.1", 1, 6},
        {"--http1.1 --parallel-max 3", {"--http1.1", "--parallel-max", "3"}, true, "HTTP/1.1", 1, 3},
        {"plain http", {}, false, "HTTP/1.1", 1, 6},
    };
    std::size_t earlier = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySaveFolder();
        std::vector<std::string> arguments = c.options;
        // The base is the server's address with an empty path, as Page appends /p/N itself.
        arguments.push_back(Page(c.secure ? m_nginx->HttpsUrl("") : m_nginx->HttpUrl("")));
        arguments.push_back(save.Path().string());
        const auto result = Cli(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Comparing inside EXPECT_TRUE keeps the pictures' bytes out of the failure message, where
        // EXPECT_EQ would print both sets.
        EXPECT_TRUE(FilesIn(OnlyRunFolder()) == AllSaved()) << "each picture under its planned name, whole";
        const auto log = Log(earlier);
        // Must follow the call of Log and come before the next case, or that case would count this
        // run's requests as its own.
        earlier += kPictures;
        ASSERT_EQ(log.size(), static_cast<std::size_t>(kPictures));
        for (const NginxLogEntry& entry : log)
            EXPECT_EQ(entry.protocol, c.protocol) << entry.request;
        const int connections = test::ConnectionsIn(log);
        EXPECT_GE(connections, c.fewestConnections);
        EXPECT_LE(connections, c.mostConnections);
        if (c.secure) {
            // Each case is a new process, so one full handshake is expected anew in each.
            EXPECT_EQ(test::FullHandshakesIn(log), 1) << "the other connections resume the first's session";
        }
    }
}

TEST_F(GalleryParallelTest, TheItemsOfAListShareTheConnectionsOfTheFirst) {
    // Two saved pages, each with half of the pictures.
    std::vector<std::string> pages;
    for (int half = 0; half < 2; ++half) {
        std::vector<std::string> addresses;
        // Steps of 2 from 1 give the 21 odd numbers up to 41, and from 2 the 20 even ones, so both
        // pages together ask for each of the 41 pictures once.
        for (int n = 1 + half; n <= kPictures; n += 2)
            addresses.push_back(m_nginx->HttpsUrl("/p/" + std::to_string(n)));
        const fs::path page = Root() / ("item" + std::to_string(half) + ".html");
        WriteFile(page, test::GalleryPage(addresses));
        pages.push_back(page.string());
    }
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int mostConnections;
    };
    const Case cases[] = {{"HTTP/2", {}, 1}, {"--http1.1", {"--http1.1"}, 6}};
    std::size_t earlier = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySaveFolder();
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {pages[0], pages[1], save.Path().string()});
        const auto result = Cli(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto log = Log(earlier);
        earlier += kPictures;
        ASSERT_EQ(log.size(), static_cast<std::size_t>(kPictures));
        // The limit holds for both items together: a second item that opened connections of its
        // own would exceed it over HTTP/2, where one is allowed.
        EXPECT_LE(test::ConnectionsIn(log), c.mostConnections);
        EXPECT_EQ(test::FullHandshakesIn(log), 1);
    }
}

TEST_F(GalleryParallelTest, TheCookieOfTheItemPageGoesWithEveryPicture) {
    std::vector<std::string> addresses;
    for (int n = 1; n <= kPictures; ++n)
        addresses.push_back(m_nginx->HttpsUrl("/p/" + std::to_string(n)));
    // Served by nginx and not only read from disk, because the cookie arrives with the answer to
    // this page.
    WriteFile(Root() / "item.html", test::GalleryPage(addresses));
    const char* const cases[] = {"HTTP/2", "--http1.1"};
    std::size_t earlier = 0;
    // Each entry becomes a std::string so that the comparison with "--http1.1" looks at the text
    // and not at pointers.
    for (const std::string which : cases) {
        SCOPED_TRACE(which);
        EmptySaveFolder();
        std::vector<std::string> arguments{m_nginx->HttpsUrl("/item.html"), save.Path().string()};
        if (which == "--http1.1")
            arguments.insert(arguments.begin(), which);
        const auto result = Cli(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(FilesIn(OnlyRunFolder()) == AllSaved());
        // Asks nginx directly, since Log counts 41 requests a run and here the page makes it 42.
        // The second case therefore starts after 42 entries and ends at 84.
        auto log = m_nginx->Log(earlier + kPictures + 1);
        log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(earlier));
        earlier += kPictures + 1;
        ASSERT_EQ(log.size(), static_cast<std::size_t>(kPictures + 1));
        for (const NginxLogEntry& entry : log) {
            // The page's own request is passed over: it was sent before the cookie was known.
            if (entry.request.rfind("GET /p/", 0) == 0) {
                EXPECT_EQ(entry.cookie, "shop=1") << entry.request;
            }
        }
    }
}

TEST_F(GalleryParallelTest, ParallelMaxOneFetchesOneAfterAnotherOverOneHttp11Connection) {
    const auto result = Cli({"--parallel-max", "1", Page(m_nginx->HttpsUrl("")), save.Path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(FilesIn(OnlyRunFolder()) == AllSaved());
    const auto log = Log();
    ASSERT_EQ(log.size(), static_cast<std::size_t>(kPictures));
    // The log can be compared by position only because each request ends before the next begins.
    // Entry 0 is /p/1 and entry 40 is /p/41. The request line also shows HTTP/1.1, although this
    // server offers HTTP/2.
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].request, "GET /p/" + std::to_string(i + 1) + " HTTP/1.1");
    }
    EXPECT_EQ(test::ConnectionsIn(log), 1);
}

TEST_F(GalleryParallelTest, PicturesLargerThanAStreamsWindowArriveWholeOverHttp2) {
    // 40 streams share half the 64 MiB budget: each stream's window is 800 KiB, two thirds of a picture.
    std::vector<std::string> addresses;
    test::Files expected;
    for (int n = 1; n <= 40; ++n) {
        // Each picture is a little over 1.2 million bytes. One larger than its stream's window
        // arrives whole only if the client opens the window again while it takes the bytes in.
        // Otherwise the server stops sending and the run hangs.
        const std::string bytes =
            PictureBytes("jpg", 1'200'000 + static_cast<std::size_t>(n), static_cast<unsigned>(n));
        WriteFile(Root() / "big" / std::to_string(n), bytes);
        expected[std::to_string(n) + ".jpg"] = bytes;
        addresses.push_back(m_nginx->HttpsUrl("/big/" + std::to_string(n)));
    }
    const auto result = Cli({SavedPageFile(test::GalleryPage(addresses)), save.Path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(FilesIn(OnlyRunFolder()) == expected);
    const auto log = m_nginx->Log(40);
    ASSERT_EQ(log.size(), 40u);
    // The first entry speaks for the rest, since the next check finds a single connection and a
    // connection keeps its protocol.
    EXPECT_EQ(log[0].protocol, "HTTP/2.0");
    EXPECT_EQ(test::ConnectionsIn(log), 1);
}

TEST_F(GalleryParallelTest, InterruptAmongPicturesInFlightLeavesWholeFilesOnly) {
    // Every fifth picture comes slowly: when the signal comes, many are saved and some still arrive.
    std::set<int> slow;
    // Picks 3, 8, 13 and so on to 38: eight slow pictures, and 33 that arrive quickly.
    for (int n = 3; n <= kPictures; n += 5) {
        slow.insert(n);
        // 400,000 bytes at 64 KiB/s take about six seconds, long enough for the signal to come
        // first. Replacing the entry in m_pictures as well keeps AllSaved true to what is served.
        m_pictures[static_cast<std::size_t>(n - 1)] = PictureBytes("jpg", 400'000, static_cast<unsigned>(n));
        WriteFile(Root() / "slow" / "p" / std::to_string(n), m_pictures[static_cast<std::size_t>(n - 1)]);
    }
    std::vector<std::string> addresses;
    for (int n = 1; n <= kPictures; ++n)
        addresses.push_back(m_nginx->HttpsUrl((slow.count(n) != 0 ? "/slow/p/" : "/p/") + std::to_string(n)));
    const std::string page = SavedPageFile(test::GalleryPage(addresses));
    const char* const cases[] = {"HTTP/2", "--http1.1"};
    for (const std::string which : cases) {
        SCOPED_TRACE(which);
        EmptySaveFolder();
        test::ProgramSetup setup;
        std::thread sender;
        // The waiting is done in a thread of its own so that the callback returns and the run goes
        // on. The process id is captured by value because the parameter is gone by then.
        setup.started = [&](pid_t pid) {
            sender = std::thread([this, pid] {
                // Once a picture is saved, the slow ones are on their way.
                for (int i = 0; i < 3000; ++i) {
                    // Looked up afresh on each round, as the run folder does not exist at first.
                    // The check for an empty path has to come before fs::is_empty, which throws
                    // for a path that does not exist. After 3000 rounds of 5 ms, 15 seconds, the
                    // signal is sent in any case.
                    const fs::path folder = OnlyRunFolder();
                    if (!folder.empty() && !fs::is_empty(folder))
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                ::kill(pid, SIGINT);
            });
        };
        std::vector<std::string> arguments{page, save.Path().string()};
        if (which == "--http1.1")
            arguments.insert(arguments.begin(), which);
        const auto result = Cli(arguments, setup);
        // A thread still joinable when `sender` is destroyed at the end of the case would
        // terminate the test program.
        sender.join();
        EXPECT_EQ(result.exitCode, 130) << result.err;
        const test::Files saved = FilesIn(OnlyRunFolder());
        EXPECT_GT(saved.size(), 0u);
        // Together with the check before it, this demands between 1 and 40 files, so the signal
        // fell neither before the first picture nor after the last.
        EXPECT_LT(saved.size(), static_cast<std::size_t>(kPictures))
            << "the slow pictures were still arriving";
        const test::Files all = AllSaved();
        for (const auto& [name, bytes] : saved) {
            SCOPED_TRACE(name);
            // A name outside the plan, such as that of a partial file, stops the test here, before
            // at() could throw for it.
            ASSERT_EQ(all.count(name), 1u);
            EXPECT_TRUE(bytes == all.at(name)) << "a file that is not whole";
        }
    }
}

}  // namespace
}  // namespace fotomanta
