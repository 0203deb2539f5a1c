// The client against real servers on 127.0.0.1: nginx (HTTP/1.1, keep-alive) and Python's
// http.server (HTTP/1.0, closes after every answer).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/Error.h"
#include "common/Utf.h"
#include "support/ChildServer.h"
#include "support/LoopbackNginx.h"
#include "support/Outcome.h"
#include "support/TempDir.h"
#include "web/HttpClient.h"
#include "web/HttpSession.h"
#include "web/SocketConnector.h"

namespace fotomanta {
namespace {

namespace fs = std::filesystem;
using test::ChildServer;
using test::Contents;
using test::FailureOf;

constexpr const char* kPython = "/usr/bin/python3";

void WriteFile(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

class NginxTest : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(test::LoopbackNginx::kProgram))
            GTEST_SKIP() << test::LoopbackNginx::kProgram << " is not installed";
        m_nginx = std::make_unique<test::LoopbackNginx>(
            "    add_header X-Connection $connection always;\n"
            "    location = /first { return 301 /second; }\n"
            "    location = /second { return 302 /next; }\n");
        ASSERT_TRUE(m_nginx->Ready()) << "nginx did not start: " << m_nginx->ErrorLog();
        WriteFile(m_nginx->Root() / "pictures/1.jpg", "first picture bytes");
        WriteFile(m_nginx->Root() / "pictures/2.jpg", "second");
        WriteFile(m_nginx->Root() / "next", "arrived");
    }

    std::u16string Url(std::string_view path) const {
        return Utf8ToUtf16("http://img@" + m_nginx->HostAndPort() + std::string(path));
    }

    std::unique_ptr<test::LoopbackNginx> m_nginx;
};

TEST_F(NginxTest, PicturesFromOneHostShareOneConnection) {
    HttpSession session(std::make_unique<SocketConnector>());
    ByteBuffer buffer;
    session.Fetch(Url("/pictures/1.jpg"), buffer);
    EXPECT_EQ(Contents(buffer), "first picture bytes");
    const std::string firstConnection = session.LastAnswer().Value("X-Connection");

    buffer.SetPosition(0);
    session.Fetch(Url("/pictures/2.jpg"), buffer);
    EXPECT_EQ(Contents(buffer), "second");
    EXPECT_EQ(buffer.Position(), 6);
    EXPECT_FALSE(firstConnection.empty());
    EXPECT_EQ(session.LastAnswer().Value("X-Connection"), firstConnection);
}

TEST_F(NginxTest, FollowsARedirectChainAndFailsWithTheStatusLineOfA404) {
    HttpClient client;
    EXPECT_EQ(client.FetchPageText(Url("/first")), u"arrived");
    EXPECT_EQ(FailureOf([&] { client.FetchPageText(Url("/missing.html")); }), "HTTP/1.1 404 Not Found");
    // The client is still usable after the failure, on the connection the 404 left open.
    ByteBuffer buffer;
    client.FetchIntoBuffer(Url("/pictures/2.jpg"), buffer);
    EXPECT_EQ(Contents(buffer), "second");
}

TEST(PythonHttpServerTest, ReconnectsAfterEveryAnswerOfAnHttp10Server) {
    if (!fs::exists(kPython))
        GTEST_SKIP() << kPython << " is not installed";
    test::TempDir dir;
    WriteFile(dir.Path() / "item.html", "<html>page</html>");
    WriteFile(dir.Path() / "img/1.jpg", "one");
    WriteFile(dir.Path() / "img/2.jpg", "picture two");
    const std::uint16_t port = test::FreeLoopbackPort();
    ChildServer server({kPython, "-m", "http.server", "--bind", "127.0.0.1", "--directory",
                        dir.Path().string(), std::to_string(port)},
                       port);
    ASSERT_TRUE(server.Ready()) << "python3 -m http.server did not start";

    const std::string base = "http://img@127.0.0.1:" + std::to_string(port);
    HttpClient client;
    EXPECT_EQ(client.FetchPageText(Utf8ToUtf16(base + "/item.html")), u"<html>page</html>");
    ByteBuffer buffer;
    for (const auto& [path, expected] :
         {std::pair{"/img/2.jpg", "picture two"}, std::pair{"/img/1.jpg", "one"}}) {
        // The server closes right after each answer, and its close may cross the next request.
        buffer.SetPosition(0);
        client.FetchIntoBuffer(Utf8ToUtf16(base + path), buffer);
        EXPECT_EQ(Contents(buffer), expected);
    }
}

}  // namespace
}  // namespace fotomanta
