// Name lookup: numeric addresses read without any resolver or thread, names through the resolver
// given, its failures passed on, and a lookup that never answers ended by a raised cancel signal.
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "common/Cancelled.h"
#include "platform/CancelSignal.h"
#include "platform/NameLookup.h"
#include "platform/SocketFailure.h"
#include "support/Outcome.h"
#include "support/SilentResolver.h"

namespace fotomanta {
namespace {

using namespace std::chrono_literals;

std::uint16_t PortOf(const SocketAddress& address) {
    if (address.family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address.storage).sin_port);
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address.storage).sin6_port);
}

// A resolver that counts its calls and answers with 127.0.0.1.
NameResolver Counting(std::shared_ptr<std::atomic<int>> calls) {
    return [calls](const std::string&, std::uint16_t port) {
        ++*calls;
        return *NumericHostAddresses("127.0.0.1", port);
    };
}

TEST(NameLookupTest, ReadsNumericAddressesAndNothingElse) {
    struct Case {
        const char* host;
        int family;  // AF_UNSPEC: not a numeric address
    };
    const Case cases[] = {
        {"127.0.0.1", AF_INET},    {"::1", AF_INET6},    {"::ffff:127.0.0.1", AF_INET6},
        {"2001:db8::7", AF_INET6}, {"[::1]", AF_UNSPEC}, {"shop.fotomanta.test", AF_UNSPEC},
        {"localhost", AF_UNSPEC},  {"", AF_UNSPEC},      {"127.0.0.1 ", AF_UNSPEC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const auto addresses = NumericHostAddresses(c.host, 8443);
        if (c.family == AF_UNSPEC) {
            EXPECT_FALSE(addresses.has_value());
            continue;
        }
        ASSERT_TRUE(addresses.has_value());
        ASSERT_EQ(addresses->size(), 1u);
        EXPECT_EQ(addresses->front().family, c.family);
        EXPECT_EQ(PortOf(addresses->front()), 8443);
    }
}

TEST(NameLookupTest, NumericHostsNeverReachTheResolverAndNamesAlwaysDo) {
    CancelSignal cancel;
    const CancelSignal* const signals[] = {nullptr, &cancel};
    for (const CancelSignal* watching : signals) {
        SCOPED_TRACE(watching != nullptr ? "watched" : "unwatched");
        const auto calls = std::make_shared<std::atomic<int>>(0);
        const auto numeric = LookUpHost("::1", 80, watching, Counting(calls));
        ASSERT_EQ(numeric.size(), 1u);
        EXPECT_EQ(numeric.front().family, AF_INET6);
        EXPECT_EQ(*calls, 0);
        const auto named = LookUpHost("shop.fotomanta.test", 8080, watching, Counting(calls));
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named.front().family, AF_INET);
        EXPECT_EQ(PortOf(named.front()), 8080);
        EXPECT_EQ(*calls, 1);
    }
}

TEST(NameLookupTest, OnlyAWatchedLookupOfANameOtherThanLocalhostLeavesTheCallersThread) {
    struct Case {
        const char* host;
        bool watched;
        bool ownThread;
    };
    const Case cases[] = {
        {"shop.fotomanta.test", true, true}, {"shop.fotomanta.test", false, false},
        {"localhost", true, false},          {"LocalHost", true, false},
        {"shop.localhost", true, true},
    };
    CancelSignal cancel;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + (c.watched ? ", watched" : ", unwatched"));
        const auto thread = std::make_shared<std::thread::id>();
        LookUpHost(c.host, 80, c.watched ? &cancel : nullptr,
                   [thread](const std::string&, std::uint16_t port) {
                       *thread = std::this_thread::get_id();
                       return *NumericHostAddresses("127.0.0.1", port);
                   });
        EXPECT_EQ(*thread != std::this_thread::get_id(), c.ownThread);
    }
}

TEST(NameLookupTest, TheResolversFailuresReachTheCaller) {
    const std::string notFound = "Socket Error # 11001\r\nHost not found.";
    struct Case {
        const char* name;
        NameResolver resolver;
        std::string message;
    };
    const Case cases[] = {
        {"not found",
         [](const std::string&, std::uint16_t) -> std::vector<SocketAddress> { ThrowHostNotFound(); },
         notFound},
        {"no address", [](const std::string&, std::uint16_t) { return std::vector<SocketAddress>{}; },
         notFound},
        {"out of memory",
         [](const std::string&, std::uint16_t) -> std::vector<SocketAddress> { ThrowSocketError(ENOMEM); },
         "Socket Error # 10055\r\nCannot allocate memory"},
    };
    CancelSignal cancel;
    const CancelSignal* const signals[] = {nullptr, &cancel};
    for (const Case& c : cases) {
        for (const CancelSignal* watching : signals) {
            SCOPED_TRACE(std::string(c.name) + (watching != nullptr ? ", watched" : ", unwatched"));
            EXPECT_EQ(test::FailureOf([&] { LookUpHost("shop.fotomanta.test", 443, watching, c.resolver); }),
                      c.message);
        }
    }
    // An empty name is no host at all; it asks no resolver.
    const auto calls = std::make_shared<std::atomic<int>>(0);
    EXPECT_EQ(test::FailureOf([&] { LookUpHost("", 443, &cancel, Counting(calls)); }), notFound);
    EXPECT_EQ(*calls, 0);
}

// Looks `host` up on a thread of the test's with `cancel` and `resolver`; true when the lookup
// ended with Cancelled within a bound that only a lookup the signal cannot end would pass.
bool EndsWithCancelled(const std::string& host, const CancelSignal& cancel, const NameResolver& resolver,
                       test::SilentResolver& silent) {
    std::promise<std::string> outcome;
    auto ended = outcome.get_future();
    std::thread lookup([&] {
        try {
            LookUpHost(host, 443, &cancel, resolver);
            outcome.set_value("(no failure)");
        } catch (const Cancelled&) {
            outcome.set_value("Cancelled");
        } catch (const std::exception& failure) {
            outcome.set_value(failure.what());
        }
    });
    const bool inTime = ended.wait_for(10s) == std::future_status::ready;
    // A regression answers the lookup so that the thread ends and the test fails instead of hanging.
    if (!inTime)
        silent.Release();
    lookup.join();
    const std::string result = ended.get();
    EXPECT_TRUE(inTime) << "the lookup went on after the signal was raised";
    EXPECT_EQ(result, inTime ? "Cancelled" : "(no failure)");
    return inTime && result == "Cancelled";
}

TEST(NameLookupTest, ARaisedSignalEndsALookupThatNeverAnswers) {
    test::SilentResolver silent;
    CancelSignal cancel;
    std::thread raiser([&] {
        // Raised only once the lookup is waiting on the resolver.
        if (silent.WaitUntilAsked(1))
            cancel.Raise();
    });
    EXPECT_TRUE(EndsWithCancelled("shop.fotomanta.test", cancel, silent.Resolver(), silent));
    raiser.join();
    EXPECT_EQ(silent.Asked(), std::vector<std::string>{"shop.fotomanta.test"});
    // The abandoned lookup may answer later: its answer goes nowhere (the resolver's destructor
    // waits for it to return, so a use of freed state shows under AddressSanitizer).
    silent.Release();
}

TEST(NameLookupTest, ASignalRaisedBeforehandEndsTheLookupAtOnce) {
    test::SilentResolver silent;
    CancelSignal cancel;
    cancel.Raise();
    EXPECT_TRUE(EndsWithCancelled("shop.fotomanta.test", cancel, silent.Resolver(), silent));
    EXPECT_TRUE(silent.Asked().empty());
    // A numeric address needs no lookup, so a raised signal does not stop it here: the connect
    // that follows watches the signal.
    EXPECT_EQ(LookUpHost("127.0.0.1", 443, &cancel, silent.Resolver()).size(), 1u);
}

TEST(NameLookupTest, LookupsThatAnswerLateAfterCancelLeaveTheNextOnesIntact) {
    // Many lookups abandoned one after the other, each answered after its caller has gone, then
    // a lookup with another signal that answers: nothing of the old answers reaches it.
    test::SilentResolver silent;
    for (int round = 0; round < 20; ++round) {
        CancelSignal cancel;
        std::thread raiser([&] {
            if (silent.WaitUntilAsked(static_cast<std::size_t>(round) + 1))
                cancel.Raise();
        });
        const bool cancelled = EndsWithCancelled("img.fotomanta.test", cancel, silent.Resolver(), silent);
        raiser.join();
        ASSERT_TRUE(cancelled) << "round " << round;
    }
    silent.Release();
    CancelSignal fresh;
    const auto calls = std::make_shared<std::atomic<int>>(0);
    const auto found = LookUpHost("shop.fotomanta.test", 8080, &fresh, Counting(calls));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(PortOf(found.front()), 8080);
}

}  // namespace
}  // namespace fotomanta
