#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/ByteBuffer.h"
#include "platform/CancelSignal.h"
#include "web/Address.h"
#include "web/ClientSettings.h"
#include "web/Connection.h"
#include "web/CookieStore.h"
#include "web/FetchHooks.h"
#include "web/FetchMany.h"
#include "web/Http2Connection.h"
#include "web/HttpSession.h"

// The parts of a fetch of many that its HTTP/1.1 pool (Http1Pool.cpp) and its HTTP/2 path
// (FetchMany.cpp) share: what a fetch keeps for the next, one address's job, origins and budgets.
namespace fotomanta {

// What a fetch of many keeps for the next one: its connections, and what was asked ahead.
struct KeptConnections::Held {
    // The scheme, host and port the connections are to.
    std::string origin;
    std::unique_ptr<Http2Connection> http2;
    // The signal the HTTP/1.1 sessions' sockets watch, raised when a fetch stops them; the
    // sessions go before it.
    std::unique_ptr<CancelSignal> stop;
    std::vector<std::unique_ptr<HttpSession>> sessions;
    // The largest answer the sessions have had, as the size of each answer they are receiving.
    std::size_t largestAnswer = 0;
    // Addresses asked for ahead of the fetch that will name them, from any thread, with the
    // cookies of the client that asked; guarded by `askedLock`.
    std::mutex askedLock;
    std::deque<std::u16string> asked;
    CookieStore askedCookies;
    bool askedCookiesNew = false;
    // Their requests out on the HTTP/2 connection, by stream tag (below 0), and the answers that
    // have come whole, by address, waiting for their fetch; their bytes, counted in the budget.
    struct Ahead {
        std::u16string address;
        Address target;
    };
    std::map<std::int32_t, Ahead> aheadOut;
    // A connection opened ahead of the fetch that will need it: over HTTP/2 with the requests it
    // has sent already, else as it came.
    struct Opened {
        std::unique_ptr<Connection> connection;
        std::unique_ptr<Http2Connection> http2;
        std::map<std::int32_t, Ahead> out;
    };
    // The one being opened, to `aheadOrigin`; it goes before the connector it opens through.
    std::string aheadOrigin;
    std::future<Opened> ahead;
    std::map<std::u16string, ByteBuffer> aheadIn;
    std::size_t aheadBytes = 0;
    std::size_t largestAhead = 0;
    std::int32_t nextAheadTag = -1;

    // Forgets every request made ahead: their connection is gone, or another host's took its place.
    void ForgetAhead() {
        aheadOut.clear();
        aheadIn.clear();
        aheadBytes = 0;
    }
};

namespace fetching {

using Held = KeptConnections::Held;

// Connections per host over HTTP/1.1, as browsers open them.
constexpr int kHttp1Connections = 6;
// The most streams at once on one HTTP/2 connection.
constexpr int kMostStreams = 64;
// The bodies an HTTP/2 fetch keeps, once handed on, for the next answers.
constexpr std::size_t kSpareBodies = 2;
// How often one request may be refused by the server (or left out by its GOAWAY) and go again.
constexpr int kMostRefusals = 16;
// How often a wait for the pool's connections looks at the cancel signal.
constexpr std::chrono::milliseconds kCancelLook{50};

// One address of the fetch and how far it has gone.
struct Job {
    std::int32_t index = 0;
    // The address as the client's own fetch takes it, and where it leads.
    std::u16string address;
    Address target;
    int redirects = 0;
    bool sentAgain = false;  // after its connection ended under it
    int refusals = 0;        // the server did not process it
    bool started = false;
};

// The whole address of `address`, as ResolveAgainst takes it back.
std::u16string AddressText(const Address& address);
// True for an https address.
bool IsSecure(const Address& address);
// The scheme, host and port of an address, as its connections are shared.
std::string OriginOf(const Address& address);
// Where a request to `address` goes, as its cookies are chosen.
CookieOrigin CookieOriginOf(const Address& address);
// Tells the hooks that the job's request goes out, once.
void Start(Job& job, const FetchHooks& hooks);
// Tells the hooks that the job failed for `failure`.
void Fail(const Job& job, const std::u16string& failure, const FetchHooks& hooks);
// Takes `jobs` off what is asked for ahead: they are fetched now.
void ForgetAsked(Held& held, const std::vector<Job>& jobs);

// The part of the budget for answers that came ahead of their fetch; the HTTP/2 connection's
// windows take the rest.
std::size_t AheadBudget(const ClientSettings& settings);
std::size_t ConnectionBudget(const ClientSettings& settings);

// The least a request ahead is counted as before any answer has come.
constexpr std::size_t kLeastAheadAnswer = 64 * 1024;

}  // namespace fetching
}  // namespace fotomanta
