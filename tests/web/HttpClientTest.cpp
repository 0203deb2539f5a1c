// The client over real sockets against the scripted server on 127.0.0.1.
#include "web/HttpClient.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/Error.h"
#include "common/Utf.h"
#include "support/Outcome.h"
#include "support/ScriptedServer.h"
#include "support/SilentResolver.h"

namespace fotomanta {
namespace {

using test::Contents;
using test::FailureOf;
using test::Reply;
using test::ScriptedServer;

std::u16string U16(std::string_view text) {
    return Utf8ToUtf16(text);
}

std::string Ok(std::string_view body, std::string_view extraHeaders = "") {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           std::string(extraHeaders) + "\r\n" + std::string(body);
}

// A port on 127.0.0.1 that nothing listens on: bound once by us, then released.
std::uint16_t UnusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST(HttpClientTest, SendsTheExactRequestHead) {
    ScriptedServer server(ScriptedServer::Replies({{Ok("hello")}}));
    HttpClient client;
    EXPECT_EQ(client.FetchPageText(U16(server.Url("/dir/page.html?id=7#top"))), u"hello");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].head,
              "GET /dir/page.html?id=7#top HTTP/1.1\r\n"
              "Content-Type: text/html\r\n"
              "Host: 127.0.0.1:" +
                  std::to_string(server.Port()) +
                  "\r\n"
                  "Accept: text/html, */*\r\n"
                  "Accept-Encoding: identity\r\n"
                  "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                  "\r\n");
}

TEST(HttpClientTest, UserInformationIsSplitOffAndAChineseCharacterGoesOutAsQuestionMark) {
    ScriptedServer server(ScriptedServer::Replies({{Ok("x")}}));
    HttpClient client;
    ByteBuffer buffer;
    client.FetchIntoBuffer(U16("http://img@127.0.0.1:" + std::to_string(server.Port()) + "/图/1.jpg"),
                           buffer);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].head.substr(0, server.Requests()[0].head.find("\r\n")),
              "GET /?/1.jpg HTTP/1.1");
}

TEST(HttpClientTest, SecondPictureShorterThanTheFirstLeavesOnlyItsBytes) {
    struct Case {
        const char* name;
        Reply second;
    };
    const Case cases[] = {
        {"content length", {Ok("abc")}},
        {"chunked", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n1\r\nc\r\n0\r\n\r\n"}},
        {"until close", {"HTTP/1.1 200 OK\r\n\r\nabc", Reply::Then::Close}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(ScriptedServer::Replies({{Ok("first picture")}, c.second}));
        HttpClient client;
        ByteBuffer buffer;
        client.FetchIntoBuffer(U16(server.Url("/1.jpg")), buffer);
        EXPECT_EQ(Contents(buffer), "first picture");
        buffer.SetPosition(0);
        client.FetchIntoBuffer(U16(server.Url("/2.jpg")), buffer);
        EXPECT_EQ(Contents(buffer), "abc");
        EXPECT_EQ(buffer.Position(), 3);
        EXPECT_EQ(server.Connections(), 1);
    }
}

TEST(HttpClientTest, FailuresCarryTheirMessages) {
    HttpClient client;
    ScriptedServer server(
        ScriptedServer::Replies({{"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone"}}));
    EXPECT_EQ(FailureOf([&] { client.FetchPageText(U16(server.Url("/missing"))); }),
              "HTTP/1.1 404 Not Found");
    EXPECT_EQ(FailureOf([&] {
                  client.FetchPageText(U16("http://127.0.0.1:" + std::to_string(UnusedPort()) + "/"));
              }),
              "Socket Error # 10061\r\nConnection refused.");
    // A name that no resolver knows, asked of the test's own resolver, which answers no address:
    // no lookup leaves the machine.
    test::SilentResolver resolver;
    resolver.Release();
    ClientSettings settings;
    settings.lookup = resolver.Resolver();
    HttpClient offline(settings);
    EXPECT_EQ(FailureOf([&] { offline.FetchPageText(u"http://nonexistent.invalid/"); }),
              "Socket Error # 11001\r\nHost not found.");
    EXPECT_EQ(resolver.Asked(), std::vector<std::string>{"nonexistent.invalid"});
}

TEST(HttpClientTest, KeepAliveAndReconnectsCountedByAcceptedConnections) {
    struct Case {
        const char* name;
        std::vector<Reply> replies;
        int expectedConnections;
    };
    const Case cases[] = {
        {"two pictures without Connection: close share one connection", {{Ok("1")}, {Ok("2")}}, 1},
        {"Connection: close opens a new one", {{Ok("1", "Connection: close\r\n")}, {Ok("2")}}, 2},
        {"a relative redirect stays on the connection",
         {{"HTTP/1.1 302 Found\r\nLocation: 2.jpg\r\n"
           "Content-Length: 3\r\n\r\nxyz"},
          {Ok("2")}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(ScriptedServer::Replies(c.replies));
        HttpClient client;
        ByteBuffer buffer;
        client.FetchIntoBuffer(U16(server.Url("/p/1.jpg")), buffer);
        buffer.SetPosition(0);
        if (server.Requests().size() < 2)
            client.FetchIntoBuffer(U16(server.Url("/p/2.jpg")), buffer);
        EXPECT_EQ(Contents(buffer), "2");
        EXPECT_EQ(server.Connections(), c.expectedConnections);
        ASSERT_EQ(server.Requests().size(), 2u);
        EXPECT_EQ(server.Requests()[1].head.substr(0, 21), "GET /p/2.jpg HTTP/1.1");
    }
}

TEST(HttpClientTest, ServerThatClosesAfterAnAnswerWithoutConnectionCloseCostsNoFailure) {
    ScriptedServer server(ScriptedServer::Replies({{Ok("1"), Reply::Then::Close}, {Ok("2")}}));
    HttpClient client;
    ByteBuffer buffer;
    client.FetchIntoBuffer(U16(server.Url("/1.jpg")), buffer);
    buffer.SetPosition(0);
    client.FetchIntoBuffer(U16(server.Url("/2.jpg")), buffer);
    EXPECT_EQ(Contents(buffer), "2");
    EXPECT_EQ(server.Connections(), 2);
}

// The server ends the kept connection only once the next request has arrived, so the request
// has surely gone out on it: the client sends it again on a fresh connection.
TEST(HttpClientTest, RequestCrossedByTheServerEndingAKeptConnectionGoesOutAgain) {
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        ScriptedServer server([reset](test::ScriptedConnection& connection) {
            if (connection.ReadRequest().empty())
                return;
            connection.Send(Ok(connection.Index() == 0 ? "1" : "2"));
            if (connection.Index() == 0 && !connection.ReadRequest().empty())
                reset ? connection.Reset() : connection.Close();
        });
        HttpClient client;
        ByteBuffer buffer;
        client.FetchIntoBuffer(U16(server.Url("/1.jpg")), buffer);
        buffer.SetPosition(0);
        client.FetchIntoBuffer(U16(server.Url("/2.jpg")), buffer);
        EXPECT_EQ(Contents(buffer), "2");
        EXPECT_EQ(server.Connections(), 2);
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[1].connection, 0);
        EXPECT_EQ(requests[2].connection, 1);
        EXPECT_EQ(requests[2].head, requests[1].head);
    }
}

// Bodies that begin late on a real socket. A redirect body is waited for: it is read and dropped and
// the redirect goes out on the same connection. A 204 body is not waited for that long: the fetch
// ends without it, and the next request takes a new connection, where the late bytes cannot be
// read as its answer.
TEST(HttpClientTest, LateRedirectBodyIsWaitedForAndLate204BodyIsLeftOnTheOldConnection) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        std::string head;
        std::chrono::milliseconds pause;
        std::string body;
        int expectedConnections;
    };
    const Case cases[] = {
        {"a redirect body after 1.5 s", "HTTP/1.1 302 Found\r\nLocation: /2.jpg\r\nContent-Length: 6\r\n\r\n",
         1500ms, "moved!", 1},
        {"a 204 body after 1 s", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", 1000ms, "12345", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(ScriptedServer::Steps({
            [&c](test::ScriptedConnection& connection) {
                connection.Send(c.head);
                std::this_thread::sleep_for(c.pause);
                connection.Send(c.body);
            },
            [](test::ScriptedConnection& connection) { connection.Send(Ok("2")); },
        }));
        HttpClient client;
        ByteBuffer buffer;
        client.FetchIntoBuffer(U16(server.Url("/1.jpg")), buffer);
        if (server.Requests().size() < 2)
            client.FetchIntoBuffer(U16(server.Url("/2.jpg")), buffer);
        EXPECT_EQ(Contents(buffer), "2");
        EXPECT_EQ(server.Connections(), c.expectedConnections);
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].head.substr(0, 19), "GET /2.jpg HTTP/1.1");
        EXPECT_EQ(requests[1].connection, c.expectedConnections - 1);
    }
}

TEST(HttpClientTest, ResetAndHttpsAndUnknownProtocol) {
    ScriptedServer server(ScriptedServer::Replies({
        {"HTTP/1.1 200 OK\r\n\r\npartial", Reply::Then::Reset},
        {"HTTP/1.1 301 Moved\r\nLocation: https://127.0.0.1/\r\nContent-Length: 0\r\n\r\n"},
        {Ok("relative")},
        {Ok("page")},
    }));
    HttpClient client;
    ByteBuffer buffer;
    EXPECT_EQ(FailureOf([&] { client.FetchPageText(u"dir/page.html"); }), "Unknown Protocol");
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_EQ(FailureOf([&] { client.FetchIntoBuffer(U16(server.Url("/a/1.jpg")), buffer); }),
              "Socket Error # 10054\r\nConnection reset by peer.");
    EXPECT_EQ(FailureOf([&] { client.FetchPageText(u"https://127.0.0.1/"); }),
              "IOHandler value is not valid");
    EXPECT_EQ(FailureOf([&] { client.FetchPageText(U16(server.Url("/a/moved"))); }),
              "IOHandler value is not valid");
    // After the https attempt the current address is https; an absolute http one brings it back.
    buffer.SetPosition(0);
    client.FetchIntoBuffer(U16(server.Url("/a/")), buffer);
    EXPECT_EQ(FailureOf([&] { client.FetchPageText(u"dir/page.html"); }), "(no failure)");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests.back().head.substr(0, requests.back().head.find("\r\n")),
              "GET /a/dir/page.html HTTP/1.1");
}

}  // namespace
}  // namespace fotomanta
