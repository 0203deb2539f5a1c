// A raised cancel signal ends the gallery mode client's name lookup, connect, TLS handshake and
// wait for an answer at once, over plain TCP and over TLS, against a resolver and servers on
// 127.0.0.1 that never answer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "common/Cancelled.h"
#include "common/Utf.h"
#include "platform/CancelSignal.h"
#include "support/ChildServer.h"
#include "support/FullBacklogListener.h"
#include "support/LoopbackNginx.h"
#include "support/Outcome.h"
#include "support/ScriptedServer.h"
#include "support/SilentResolver.h"
#include "support/TestAuthority.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

using namespace std::chrono_literals;
using test::ScriptedConnection;
using test::ScriptedServer;

// Long enough for the client to be deep in its wait when the signal comes.
constexpr auto kRaiseAfter = 200ms;
// Far below any wait the silent servers would end by themselves (the scripted server gives up
// after ten seconds, a connect into a full backlog after minutes).
constexpr auto kPromptly = 3s;

// A server that reads whatever comes and never answers: neither an HTTP answer nor a TLS hello.
ScriptedServer::Script Silent() {
    return [](ScriptedConnection& connection) {
        while (!connection.ReadRequest().empty()) {
        }
    };
}

ClientSettings Watching(const CancelSignal& cancel, const std::string& authorityFile = {}) {
    ClientSettings settings;
    settings.allowHttps = true;
    settings.extraAuthorityFile = authorityFile;
    settings.cancel = &cancel;
    return settings;
}

// Fetches `address` with the signal raised kRaiseAfter into the fetch; expects Cancelled, soon.
void ExpectCancelledPromptly(const ClientSettings& settings, CancelSignal& cancel,
                             const std::string& address) {
    HttpClient client(settings);
    std::thread raiser([&] {
        std::this_thread::sleep_for(kRaiseAfter);
        cancel.Raise();
    });
    const auto start = std::chrono::steady_clock::now();
    bool cancelled = false;
    std::string other;
    try {
        ByteBuffer buffer;
        client.FetchIntoBuffer(Utf8ToUtf16(address), buffer);
        other = "(no failure)";
    } catch (const Cancelled&) {
        cancelled = true;
    } catch (const std::exception& failure) {
        other = failure.what();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    raiser.join();
    EXPECT_TRUE(cancelled) << "ended with: " << other;
    EXPECT_LT(took, kPromptly);
}

TEST(CancelTest, EndsAConnectThatGetsNoAnswer) {
    for (const char* scheme : {"http", "https"}) {
        SCOPED_TRACE(scheme);
        test::FullBacklogListener listener;
        CancelSignal cancel;
        ExpectCancelledPromptly(Watching(cancel), cancel, listener.Url(scheme, "/1.jpg"));
    }
}

TEST(CancelTest, EndsALookupThatNeverAnswers) {
    for (const char* scheme : {"http", "https"}) {
        SCOPED_TRACE(scheme);
        test::SilentResolver resolver;
        CancelSignal cancel;
        ClientSettings settings = Watching(cancel);
        settings.lookup = resolver.Resolver();
        // Should the signal not end the lookup, the resolver is let go after a while, so that the
        // fetch ends (with another failure) and the test fails instead of hanging.
        std::promise<void> done;
        std::thread watchdog([&resolver, ended = done.get_future()] {
            if (ended.wait_for(10s) == std::future_status::timeout)
                resolver.Release();
        });
        ExpectCancelledPromptly(settings, cancel, std::string(scheme) + "://shop.fotomanta.test/1.jpg");
        done.set_value();
        watchdog.join();
        EXPECT_EQ(resolver.Asked(), std::vector<std::string>{"shop.fotomanta.test"});
    }
}

TEST(CancelTest, EndsTheWaitForASilentServer) {
    // Over plain TCP the request goes out and no answer comes; over TLS no server hello comes.
    for (const char* scheme : {"http", "https"}) {
        SCOPED_TRACE(scheme);
        ScriptedServer server(Silent());
        CancelSignal cancel;
        ExpectCancelledPromptly(
            Watching(cancel), cancel,
            std::string(scheme) + "://127.0.0.1:" + std::to_string(server.Port()) + "/1.jpg");
        EXPECT_EQ(server.Connections(), 1);
    }
}

TEST(CancelTest, EndsTheWaitForAnAnswerOverTls) {
    if (!std::filesystem::exists(test::LoopbackNginx::kProgram))
        GTEST_SKIP() << test::LoopbackNginx::kProgram << " is not installed";
    // nginx completes the handshake, then waits for a server behind it that never answers.
    ScriptedServer silent(Silent());
    test::TestAuthority authority;
    const auto identity = authority.Server(test::TestAuthority::Certificate::Valid);
    test::NginxSetup setup;
    setup.tls.push_back({identity.certificate, identity.key});
    setup.serverDirectives = "    location / { proxy_pass " + silent.Url("") + "; }\n";
    test::LoopbackNginx nginx(setup);
    ASSERT_TRUE(nginx.Ready()) << nginx.ErrorLog();
    CancelSignal cancel;
    ExpectCancelledPromptly(Watching(cancel, authority.AuthorityFile().string()), cancel,
                            nginx.HttpsUrl("/1.jpg"));
    EXPECT_EQ(silent.Connections(), 1);
}

TEST(CancelTest, ARaisedSignalStopsTheNextFetchBeforeItConnects) {
    ScriptedServer server(ScriptedServer::Replies({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}}));
    CancelSignal cancel;
    HttpClient client(Watching(cancel));
    EXPECT_EQ(client.FetchPageText(Utf8ToUtf16(server.Url("/page.html"))), u"ok");
    cancel.Raise();
    EXPECT_THROW(client.FetchPageText(Utf8ToUtf16(server.Url("/page.html"))), Cancelled);
    EXPECT_THROW(client.FetchPageText(u"http://127.0.0.1:1/other.html"), Cancelled);
    EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace
}  // namespace fotomanta
