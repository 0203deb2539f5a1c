// The gallery mode's client against a scripted TLS server: what goes on between the TLS records
// and the answers. A session ticket that arrives on an idle kept connection leaves it usable; a
// server's close, with or without close_notify, is the end of the stream, as on plain TCP.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "common/Utf.h"
#include "support/Outcome.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedTlsServer.h"
#include "support/TestAuthority.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

using test::Contents;
using test::FailureOf;
using test::ScriptedTlsServer;
using test::TestAuthority;
using Connection = ScriptedTlsServer::Connection;

std::string Ok(std::string_view body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           std::string(body);
}

class TlsStreamTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_authority = std::make_unique<TestAuthority>(); }
    static void TearDownTestSuite() { s_authority.reset(); }

    static std::unique_ptr<ScriptedTlsServer> Serve(ScriptedTlsServer::Script script) {
        return std::make_unique<ScriptedTlsServer>(s_authority->Server(TestAuthority::Certificate::Valid),
                                                   std::move(script));
    }
    static ClientSettings Trusting() {
        ClientSettings settings;
        settings.allowHttps = true;
        settings.extraAuthorityFile = s_authority->AuthorityFile().string();
        return settings;
    }

    static std::unique_ptr<TestAuthority> s_authority;
};

std::unique_ptr<TestAuthority> TlsStreamTest::s_authority;

TEST_F(TlsStreamTest, ASessionTicketOnAnIdleKeptConnectionLeavesItInUse) {
    auto server = Serve([](Connection& connection) {
        for (int i = 1; !connection.ReadRequest().empty(); ++i) {
            connection.Send(Ok("picture " + std::to_string(i)));
            connection.SendSessionTicket();
        }
    });
    HttpClient client(Trusting());
    ByteBuffer buffer;
    for (int i = 1; i <= 3; ++i) {
        // Time for the ticket behind the answer to reach the idle connection.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        buffer.SetPosition(0);
        // Appended piece by piece: GCC 12 takes "/" + a temporary string for an overlapping copy.
        const std::string path = std::string("/").append(std::to_string(i)).append(".jpg");
        client.FetchIntoBuffer(Utf8ToUtf16(server->Url(path)), buffer);
        EXPECT_EQ(Contents(buffer), "picture " + std::to_string(i));
    }
    EXPECT_EQ(server->Connections(), 1);
}

TEST_F(TlsStreamTest, AServersCloseEndsTheStreamWithOrWithoutCloseNotify) {
    struct Case {
        const char* name;
        std::string answer;
        bool notify;
        std::string expectedBody;
        std::string expectedFailure;
    };
    const Case cases[] = {
        {"a body to the close, with close_notify", "HTTP/1.1 200 OK\r\n\r\nbody to the close", true,
         "body to the close", "(no failure)"},
        {"a body to the close, without", "HTTP/1.1 200 OK\r\n\r\nbody to the close", false,
         "body to the close", "(no failure)"},
        {"a declared length cut short, without", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort", false,
         "short", "(no failure)"},
        {"a chunked body cut short, without",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nshort\r\n", false, "short",
         "Connection Closed Gracefully."},
        {"no answer at all, with close_notify", "", true, "", "Connection Closed Gracefully."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = Serve([&c](Connection& connection) {
            connection.ReadRequest();
            connection.Send(c.answer);
            if (c.notify)
                connection.CloseWithNotify();
            else
                connection.CloseWithoutNotify();
        });
        HttpClient client(Trusting());
        ByteBuffer buffer;
        EXPECT_EQ(FailureOf([&] { client.FetchIntoBuffer(Utf8ToUtf16(server->Url("/1.jpg")), buffer); }),
                  c.expectedFailure);
        EXPECT_EQ(Contents(buffer), c.expectedBody);
    }
}

TEST_F(TlsStreamTest, AKeptConnectionThatTheServerEndedIsReplacedAndItsSessionResumed) {
    enum class End { Notify, Silently, Reset };
    struct Case {
        const char* name;
        End end;
        bool onTheNextRequest;  // the server ends the connection as the next request arrives, not while idle
    };
    const Case cases[] = {
        {"idle, with close_notify", End::Notify, false},
        {"idle, without", End::Silently, false},
        {"on the next request, with close_notify", End::Notify, true},
        {"on the next request, without", End::Silently, true},
        {"on the next request, with a reset", End::Reset, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = Serve([&c](Connection& connection) {
            connection.ReadRequest();
            connection.Send(Ok("answer"));
            if (c.onTheNextRequest)
                connection.ReadRequest();
            if (c.end == End::Notify)
                connection.CloseWithNotify();
            else if (c.end == End::Silently)
                connection.CloseWithoutNotify();
            else
                connection.Reset();
        });
        HttpClient client(Trusting());
        EXPECT_EQ(client.FetchPageText(Utf8ToUtf16(server->Url("/1.html"))), u"answer");
        if (!c.onTheNextRequest)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(client.FetchPageText(Utf8ToUtf16(server->Url("/2.html"))), u"answer");
        EXPECT_EQ(server->Connections(), 2);
        // However the kept connection ended, its session serves the next one.
        EXPECT_EQ(server->ResumedConnections(), 1);
    }
}

TEST_F(TlsStreamTest, AHandshakeThatFailsSaysWithWhomAndWhy) {
    // A server that answers the client's hello in plain HTTP, and one that closes on it.
    test::ScriptedServer plain([](test::ScriptedConnection& connection) {
        connection.ReadAvailable();
        connection.Send("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
        connection.ReadAvailable();
    });
    test::ScriptedServer closing([](test::ScriptedConnection& connection) {
        connection.ReadAvailable();
        connection.Close();
    });
    struct Case {
        const test::ScriptedServer& server;
        std::string message;
    };
    const Case cases[] = {
        {plain, "TLS handshake with 127.0.0.1 failed: wrong version number"},
        {closing, "TLS handshake with 127.0.0.1 failed: the server closed the connection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        HttpClient client(Trusting());
        const std::string address = "https://127.0.0.1:" + std::to_string(c.server.Port()) + "/";
        EXPECT_EQ(FailureOf([&] { client.FetchPageText(Utf8ToUtf16(address)); }), c.message);
    }
}

}  // namespace
}  // namespace fotomanta
