// fotomanta-cli --gallery over a list of pages fetched by address from the scripted shop on
// 127.0.0.1, which answers each request by its path: the next page, read while the pictures of the
// page before arrive, carries the cookies of the pages before it and hands its own to its pictures;
// a list that waits between pages, or fetches one request after another, reads no page ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/ItemPages.h"
#include "support/RunSite.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

namespace fs = std::filesystem;
using test::Files;
using test::PictureBytes;
using test::ScriptedConnection;
using test::ScriptedServer;

// The path of a request head ("GET /a.jpg HTTP/1.1" gives "/a.jpg").
std::string PathOf(const std::string& head) {
    const auto start = head.find(' ') + 1;
    return head.substr(start, head.find(' ', start) - start);
}

// The value of the request's Cookie field; empty when it has none.
std::string CookieOf(const std::string& head) {
    const std::string field = "\r\nCookie: ";
    const auto start = head.find(field);
    if (start == std::string::npos)
        return {};
    const auto from = start + field.size();
    return head.substr(from, head.find("\r\n", from) - from);
}

class ItemListReadAheadTest : public ::testing::Test {
protected:
    test::ProgramResult Cli(const std::vector<std::string>& options) {
        std::vector<std::string> arguments{FOTOMANTA_CLI, "--gallery"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {Address(kFirst), Address(kSecond), m_save.Path().string()});
        return test::RunProgram(arguments);
    }
    std::string Address(const std::string& path) const { return m_server.Url(path); }
    // Answers `path` with `step` from now on, on whichever connection it comes.
    void Answer(const std::string& path, ScriptedServer::Step step) { m_answers[path] = std::move(step); }
    void Answer(const std::string& path, const test::Reply& reply) {
        Answer(path, [bytes = reply.bytes](ScriptedConnection& connection) { connection.Send(bytes); });
    }
    // The list's two item pages, each with its pictures on this server, setting the cookie given
    // (none where it is empty).
    void AnswerPages(const std::string& firstCookie, const std::string& secondCookie) {
        Answer(kFirst,
               PageReply({"11", "a", {Address("/a1.jpg"), Address("/a2.jpg")}, {}, {}, {}}, firstCookie));
        Answer(kSecond,
               PageReply({"12", "b", {Address("/b1.jpg"), Address("/b2.jpg")}, {}, {}, {}}, secondCookie));
    }
    static test::Reply PageReply(const test::ItemPageParts& parts, const std::string& cookie) {
        test::Reply reply = test::Ok(test::ItemPageText(parts), "text/html; charset=utf-8");
        if (!cookie.empty())
            reply.bytes.insert(reply.bytes.find("\r\n") + 2, "Set-Cookie: " + cookie + "; Path=/\r\n");
        return reply;
    }
    // The requests of this run, in the order they came.
    std::vector<test::RecordedRequest> Requests() const {
        auto requests = m_server.Requests();
        requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(m_earlier));
        return requests;
    }
    // The paths of this run's requests, in the order they came.
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const test::RecordedRequest& request : Requests())
            paths.push_back(PathOf(request.head));
        return paths;
    }
    // The Cookie field of the request for `path`; every request for it must carry the same.
    std::string CookieFor(const std::string& path) const {
        std::string cookie = "(never asked for)";
        for (const test::RecordedRequest& request : Requests()) {
            if (PathOf(request.head) != path)
                continue;
            EXPECT_TRUE(cookie == "(never asked for)" || cookie == CookieOf(request.head)) << path;
            cookie = CookieOf(request.head);
        }
        return cookie;
    }
    fs::path RunFolder() const { return test::OnlyEntryIn(m_save.Path()); }
    // Readies the save folder and the records for the next run.
    void NextRun() {
        fs::remove_all(m_save.Path());
        fs::create_directory(m_save.Path());
        m_earlier = m_server.Requests().size();
    }

    static constexpr const char* kFirst = "/item.htm?id=11";
    static constexpr const char* kSecond = "/item.htm?id=12";
    const std::string m_a1 = PictureBytes("jpg", 2000, 1), m_a2 = PictureBytes("jpg", 64 * 1024, 2),
                      m_b1 = PictureBytes("jpg", 2000, 3), m_b2 = PictureBytes("jpg", 2000, 4);
    std::map<std::string, ScriptedServer::Step> m_answers;
    // While the last piece of a slow picture has not gone; whether page 2 was asked for meanwhile.
    std::atomic<bool> m_sending{false};
    std::atomic<bool> m_askedMeanwhile{false};

private:
    // Meets each request by its path; the answers are all given before the run begins.
    void Serve(ScriptedConnection& connection) {
        for (std::string head = connection.ReadRequest(); !head.empty(); head = connection.ReadRequest()) {
            const auto found = m_answers.find(PathOf(head));
            if (found == m_answers.end())
                connection.Send(test::NotFound().bytes);
            else
                found->second(connection);
        }
    }

    test::TempDir m_save;
    std::size_t m_earlier = 0;
    // Last, so that its threads end before the answers they use go.
    ScriptedServer m_server{[this](ScriptedConnection& connection) { Serve(connection); }};
};

TEST_F(ItemListReadAheadTest, EachPagesCookiesGoWithTheNextPageAndWithItsOwnPictures) {
    AnswerPages("first=1", "second=2");
    Answer("/a1.jpg", test::Ok(m_a1));
    Answer("/a2.jpg", test::Ok(m_a2));
    Answer("/b1.jpg", test::Ok(m_b1));
    Answer("/b2.jpg", test::Ok(m_b2));
    struct Case {
        const char* name;
        std::vector<std::string> options;
    };
    // A page fetched in its turn is the measure of one read ahead.
    const Case cases[] = {{"read ahead", {}}, {"in turn", {"--parallel-max", "1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextRun();
        const auto result = Cli(c.options);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(
            test::FilesUnder(RunFolder()) ==
            (Files{{"11 a/1.jpg", m_a1}, {"11 a/2.jpg", m_a2}, {"12 b/1.jpg", m_b1}, {"12 b/2.jpg", m_b2}}));
        EXPECT_EQ(Requests().size(), 6u);
        EXPECT_EQ(CookieFor(kFirst), "");
        EXPECT_EQ(CookieFor("/a1.jpg"), "first=1");
        EXPECT_EQ(CookieFor("/a2.jpg"), "first=1");
        EXPECT_EQ(CookieFor(kSecond), "first=1") << "page 1's cookie goes with page 2";
        EXPECT_EQ(CookieFor("/b1.jpg"), "first=1; second=2") << "page 2's cookie goes with its pictures";
        EXPECT_EQ(CookieFor("/b2.jpg"), "first=1; second=2");
    }
}

TEST_F(ItemListReadAheadTest, NoPageIsReadAheadWhenTheListWaitsOrFetchesInTurn) {
    AnswerPages("", "");
    // Picture 2 of page 1 comes in pieces; until its last piece goes, page 2 must not be asked for.
    Answer("/a1.jpg", test::Ok(m_a1));
    Answer("/a2.jpg", [this](ScriptedConnection& connection) {
        const std::string answer = test::Ok(m_a2).bytes;
        const std::size_t last = answer.size() - 1000;
        m_sending = true;
        connection.SendInPieces(std::string_view(answer).substr(0, last), 8 * 1024,
                                std::chrono::milliseconds(25));
        m_sending = false;
        connection.Send(std::string_view(answer).substr(last));
    });
    const ScriptedServer::Step second = m_answers.at(kSecond);
    Answer(kSecond, [this, second](ScriptedConnection& connection) {
        if (m_sending)
            m_askedMeanwhile = true;
        second(connection);
    });
    Answer("/b1.jpg", test::Ok(m_b1));
    Answer("/b2.jpg", test::Ok(m_b2));
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool inTurn;  // every request after the one before has been answered
    };
    const Case cases[] = {
        {"--wait", {"--wait", "0.01"}, false},
        {"--parallel-max 1", {"--parallel-max", "1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextRun();
        m_askedMeanwhile = false;
        const auto result = Cli(c.options);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(test::FilesUnder(RunFolder()).size(), 4u) << result.err;
        EXPECT_FALSE(m_askedMeanwhile) << "page 2 was read while page 1's pictures arrived";
        const auto paths = Paths();
        if (c.inTurn) {
            EXPECT_EQ(paths, (std::vector<std::string>{kFirst, "/a1.jpg", "/a2.jpg", kSecond, "/b1.jpg",
                                                       "/b2.jpg"}));
        } else {
            ASSERT_EQ(paths.size(), 6u);
            EXPECT_EQ(paths[0], kFirst);
            EXPECT_EQ(paths[3], kSecond);
        }
    }
}

}  // namespace
}  // namespace fotomanta
