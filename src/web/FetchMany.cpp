#include "web/FetchMany.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "common/AsciiCase.h"
#include "common/Cancelled.h"
#include "common/Error.h"
#include "platform/CancelSignal.h"
#include "web/AsciiText.h"
#include "web/HostAndPort.h"
#include "web/Http2Connection.h"
#include "web/RequestHead.h"
#include "web/SocketConnector.h"
#include "web/TlsConnector.h"

namespace fotomanta {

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

KeptConnections::KeptConnections() : held(std::make_unique<Held>()) {}

KeptConnections::~KeptConnections() = default;

namespace {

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
std::u16string AddressText(const Address& address) {
    std::u16string text =
        address.scheme + u"://" + address.host + u":" + address.port + address.directory + address.document;
    if (!address.query.empty())
        text += u"?" + address.query;
    return text;
}

bool IsSecure(const Address& address) {
    return EqualsIgnoringAsciiCase(address.scheme, u"https");
}

// The scheme, host and port of an address, as its connections are shared.
std::string OriginOf(const Address& address) {
    const bool secure = IsSecure(address);
    return (secure ? "https://" : "http://") + LowerCase(HostForResolver(address.host)) + ":" +
           std::to_string(PortNumber(address.port, secure));
}

CookieOrigin CookieOriginOf(const Address& address) {
    return {ToRequestAscii(address.host), ToRequestAscii(address.port), ToRequestAscii(address.directory)};
}

void Start(Job& job, const FetchHooks& hooks) {
    if (!job.started && hooks.started)
        hooks.started(job.index);
    job.started = true;
}

void Fail(const Job& job, const std::u16string& failure, const FetchHooks& hooks) {
    ByteBuffer none;
    hooks.ended(job.index, none, failure);
}

// Fetches each job through `session`, one after another.
void FetchInTurn(HttpSession& session, std::vector<Job> jobs, const FetchHooks& hooks) {
    // One body for all, as its room stays for the next.
    ByteBuffer body;
    for (Job& job : jobs) {
        Start(job, hooks);
        body.SetPosition(0);
        body.SetSize(0);
        std::u16string failure;
        try {
            session.Fetch(job.address, body);
        } catch (const Error& error) {
            failure = error.Message();
        }
        hooks.ended(job.index, body, failure);
    }
}

// Takes `jobs` off what is asked for ahead: they are fetched now.
void ForgetAsked(Held& held, const std::vector<Job>& jobs) {
    const std::lock_guard<std::mutex> hold(held.askedLock);
    std::erase_if(held.asked, [&](const std::u16string& address) {
        return std::any_of(jobs.begin(), jobs.end(), [&](const Job& job) { return job.address == address; });
    });
}

// Opens the pool's connections: the first one given, already open, then new ones through `tls`
// with the pool's dialer, which watches the pool's own stop signal.
class PoolConnector : public Connector {
public:
    PoolConnector(TlsConnector& tls, Dialer dialer, std::unique_ptr<Connection> first, std::string host,
                  std::uint16_t port)
        : m_tls(tls),
          m_dialer(std::move(dialer)),
          m_first(std::move(first)),
          m_host(std::move(host)),
          m_port(port) {}

    std::unique_ptr<Connection> Open(const std::string& host, std::uint16_t port) override {
        if (m_first && port == m_port && host == m_host)
            return std::move(m_first);
        return m_tls.Open(host, port, false, m_dialer);
    }

private:
    TlsConnector& m_tls;
    Dialer m_dialer;
    std::unique_ptr<Connection> m_first;
    std::string m_host;
    std::uint16_t m_port;
};

// Up to `connections` HTTP/1.1 connections of one host, each on a thread of its own with its own
// session (and a copy of the cookies), taking the next job as it is free. The hooks are called on
// the caller's thread; a connection takes no new job while the answers waiting for the caller pass
// the budget.
class Http1Pool {
public:
    Http1Pool(const ClientSettings& settings, TlsConnector* tls, const CookieStore& cookies, Held& held,
              std::vector<Job> jobs)
        : m_userCancel(settings.cancel),
          m_settings(settings),
          m_tls(tls),
          m_cookies(cookies),
          m_held(held),
          m_jobs(std::move(jobs)),
          m_largest(held.largestAnswer) {
        if (!m_held.stop)
            m_held.stop = std::make_unique<CancelSignal>();
        // The pool's connections watch its own signal, raised on the user's and when the caller stops.
        m_settings.cancel = m_held.stop.get();
    }

    void Run(int connections, std::unique_ptr<Connection> first, const FetchHooks& hooks) {
        const Address& target = m_jobs.front().target;
        const std::string host = HostForResolver(target.host);
        const std::uint16_t port = PortNumber(target.port, IsSecure(target));
        const Dialer dialer(m_settings);
        const int count = std::min<int>(connections, static_cast<int>(m_jobs.size()));
        // Sessions kept from the fetch before are connected already: none waits for a first answer.
        const bool kept = !m_held.sessions.empty();
        std::vector<std::unique_ptr<HttpSession>>& sessions = m_held.sessions;
        while (static_cast<int>(sessions.size()) < count) {
            std::unique_ptr<Connector> secure;
            if (m_tls != nullptr)
                secure = std::make_unique<PoolConnector>(*m_tls, dialer, std::move(first), host, port);
            sessions.push_back(std::make_unique<HttpSession>(std::make_unique<SocketConnector>(dialer),
                                                             std::move(secure), m_settings.userAgent));
        }
        m_running = count;  // before the first thread starts, as each ends by counting down
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i) {
            HttpSession& session = *sessions[static_cast<std::size_t>(i)];
            session.Cookies() = m_cookies;
            // Over TLS, unless a session of the host is kept already, the other connections wait
            // for the first answer, by which the first connection has its session to resume: one
            // full handshake per host.
            const bool waitForFirst =
                i > 0 && !kept && m_tls != nullptr && IsSecure(target) && !m_tls->HasSession(host, port);
            threads.emplace_back([this, waitForFirst, &session] { Work(session, waitForFirst); });
        }
        try {
            Deliver(hooks);
        } catch (...) {
            Stop();
            for (std::thread& thread : threads)
                thread.join();
            // Stopped, its connections are of no more use.
            m_held.sessions.clear();
            m_held.stop.reset();
            throw;
        }
        for (std::thread& thread : threads)
            thread.join();
        m_held.largestAnswer = m_largest;
        if (m_abort) {
            m_held.sessions.clear();
            m_held.stop.reset();
            std::rethrow_exception(m_abort);
        }
    }

private:
    struct Event {
        std::int32_t index = 0;
        bool started = false;
        ByteBuffer body;
        std::u16string failure;
    };

    void Stop() {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_stopped = true;
        }
        m_held.stop->Raise();
        m_changed.notify_all();
    }

    void Work(HttpSession& session, bool waitForFirst) {
        for (;;) {
            std::u16string address;
            Event event;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                m_changed.wait(hold,
                               [&] { return m_stopped || ((!waitForFirst || m_firstEnded) && HasRoom()); });
                if (m_stopped || m_next == m_jobs.size())
                    break;
                const Job& job = m_jobs[m_next++];
                address = AddressText(job.target);
                event.index = job.index;
                if (!m_spare.empty()) {
                    event.body = std::move(m_spare.back());
                    m_spare.pop_back();
                }
                m_events.push_back({job.index, true, {}, {}});
                ++m_fetching;
            }
            m_changed.notify_all();
            try {
                session.Fetch(address, event.body);
            } catch (const Error& error) {
                event.failure = error.Message();
                event.body.SetSize(0);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(m_lock);
                --m_fetching;
                if (!m_abort)
                    m_abort = std::current_exception();
                m_stopped = true;
                break;
            }
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                const auto size = static_cast<std::size_t>(event.body.Size());
                m_heldBytes += size;
                m_largest = std::max(m_largest, size);
                --m_fetching;
                m_firstEnded = true;
                m_events.push_back(std::move(event));
            }
            m_changed.notify_all();
        }
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            --m_running;
        }
        m_changed.notify_all();
    }

    // Hands the connections' events to the hooks until every connection has ended.
    void Deliver(const FetchHooks& hooks) {
        for (;;) {
            Event event;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                while (m_events.empty() && m_running > 0) {
                    m_changed.wait_for(hold, kCancelLook);
                    if (m_userCancel != nullptr && m_userCancel->Raised())
                        throw Cancelled();
                }
                if (m_events.empty())
                    return;
                event = std::move(m_events.front());
                m_events.pop_front();
            }
            if (event.started) {
                if (hooks.started)
                    hooks.started(event.index);
                continue;
            }
            const auto size = static_cast<std::size_t>(event.body.Size());
            hooks.ended(event.index, event.body, event.failure);
            event.body.SetPosition(0);
            event.body.SetSize(0);
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                m_heldBytes -= size;
                // One body kept per connection at most, and none that the budget has no room for.
                if (m_spare.size() < static_cast<std::size_t>(m_running) && HasRoom())
                    m_spare.push_back(std::move(event.body));
            }
            m_changed.notify_all();
        }
    }

    // Whether one more request may go, with m_lock held: the bodies waiting for the caller and those
    // being received (each counted as the largest answer yet) stay within the budget with one more.
    // With none of either, one always goes, however large.
    bool HasRoom() const {
        if (m_heldBytes == 0 && m_fetching == 0)
            return true;
        return m_heldBytes + (m_fetching + 1) * m_largest <= m_settings.inFlightBudget;
    }

    const CancelSignal* m_userCancel;  // the user's, watched while the caller waits
    ClientSettings m_settings;
    TlsConnector* m_tls;
    CookieStore m_cookies;
    Held& m_held;
    std::vector<Job> m_jobs;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Event> m_events;
    std::vector<ByteBuffer> m_spare;  // bodies handed on, for the next answers to be written into
    std::size_t m_next = 0;
    std::size_t m_heldBytes = 0;  // bodies waiting for the caller
    std::size_t m_fetching = 0;   // requests sent whose answers are not yet whole
    std::size_t m_largest = 0;    // the largest answer yet, as the size of one being received
    int m_running = 0;
    bool m_stopped = false;
    bool m_firstEnded = false;  // a job has ended
    std::exception_ptr m_abort;
};

void FetchOverHttp1(const ClientSettings& settings, TlsConnector* tls, HttpSession& session, Held& held,
                    std::vector<Job> jobs, std::unique_ptr<Connection> first, const FetchHooks& hooks) {
    const int connections = settings.parallelMax > 0 ? settings.parallelMax : kHttp1Connections;
    // Nothing goes ahead over HTTP/1.1: what was asked ahead for these goes now, and the rest waits
    // for its own fetch.
    ForgetAsked(held, jobs);
    Http1Pool pool(settings, tls, session.Cookies(), held, std::move(jobs));
    pool.Run(connections, std::move(first), hooks);
}

// The part of the budget for answers that came ahead of their fetch; the HTTP/2 connection's
// windows take the rest.
std::size_t AheadBudget(const ClientSettings& settings) {
    return settings.inFlightBudget / 4;
}

std::size_t ConnectionBudget(const ClientSettings& settings) {
    return settings.inFlightBudget - AheadBudget(settings);
}

// The least a request ahead is counted as before any answer has come.
constexpr std::size_t kLeastAheadAnswer = 64 * 1024;

// The most streams at once on one HTTP/2 connection of a client with `settings`.
int StreamsFor(const ClientSettings& settings) {
    return std::min(settings.parallelMax > 0 ? settings.parallelMax : kMostStreams, kMostStreams);
}

// The request's header fields on HTTP/2: those of HTTP/1.1 in lower case, without Host.
std::vector<HeaderField> Http2Fields(const Address& target, HttpSession& session,
                                     const std::string& userAgent) {
    const std::string cookies =
        session.Cookies().CookieList(CookieOriginOf(target), CookieStore::Clock::now());
    std::vector<HeaderField> fields;
    for (auto& [name, value] : RequestHeaderFields(target, cookies, userAgent)) {
        if (name != "Host")
            fields.emplace_back(LowerCase(name), std::move(value));
    }
    return fields;
}

// Takes for `jobs` what was asked for ahead: an answer that came is handed on at once, a request
// still out becomes the job's; the rest wait in `waiting`, and are asked ahead no more.
void AdoptAhead(Held& held, std::vector<Job>& jobs, std::deque<Job>& waiting,
                std::map<std::int32_t, Job>& inFlight, const FetchHooks& hooks) {
    std::map<std::u16string, std::int32_t> out;  // the requests out ahead, by address
    for (const auto& [tag, ahead] : held.aheadOut)
        out.emplace(ahead.address, tag);
    ForgetAsked(held, jobs);
    for (Job& job : jobs) {
        if (const auto came = held.aheadIn.find(job.address); came != held.aheadIn.end()) {
            ByteBuffer body = std::move(came->second);
            held.aheadIn.erase(came);
            held.aheadBytes -= static_cast<std::size_t>(body.Size());
            Start(job, hooks);
            hooks.ended(job.index, body, {});
        } else if (const auto sent = out.find(job.address); sent != out.end()) {
            const std::int32_t tag = sent->second;
            held.aheadOut.erase(tag);
            out.erase(sent);
            Start(job, hooks);
            inFlight.emplace(tag, std::move(job));
        } else {
            waiting.push_back(std::move(job));
        }
    }
}

// Sends, in the room the fetch's own requests leave, what was asked for ahead on this host, while
// the answers that came ahead and those on their way stay within their part of the budget. An
// address of another host, or one that leads nowhere, is left for its own fetch.
// Whether one more request asked for ahead may go, with held.askedLock held: one is asked, the
// connection has room, and the answers that came ahead and those on their way stay within their
// part of the budget.
bool MaySubmitAhead(const ClientSettings& settings, const Held& held, const Http2Connection& h2) {
    const std::size_t each = std::max(held.largestAhead, kLeastAheadAnswer);
    return !held.asked.empty() && h2.Room() > 0 &&
           held.aheadBytes + (held.aheadOut.size() + 1) * each <= AheadBudget(settings);
}

void SubmitAhead(const ClientSettings& settings, HttpSession& session, Held& held, Http2Connection& h2,
                 const std::string& origin) {
    const std::lock_guard<std::mutex> hold(held.askedLock);
    if (held.askedCookiesNew) {
        session.Cookies().TakeAll(held.askedCookies);
        held.askedCookiesNew = false;
    }
    while (MaySubmitAhead(settings, held, h2)) {
        const std::u16string address = std::move(held.asked.front());
        held.asked.pop_front();
        Address target;
        try {
            target = ResolveAgainst(address, session.CurrentAddress());
        } catch (const Error&) {
            continue;
        }
        const bool out = std::any_of(held.aheadOut.begin(), held.aheadOut.end(),
                                     [&](const auto& entry) { return entry.second.address == address; });
        if (!IsSecure(target) || OriginOf(target) != origin || out || held.aheadIn.count(address) != 0)
            continue;
        const std::int32_t tag = held.nextAheadTag--;
        h2.Submit(tag, "https", HostHeaderValue(target), RequestTarget(target),
                  Http2Fields(target, session, settings.userAgent));
        held.aheadOut.emplace(tag, Held::Ahead{address, std::move(target)});
    }
}

// Keeps the answer of a request made ahead for its fetch, when it came whole and is content; any
// other end is left for the fetch to meet again in its turn.
void KeepAhead(HttpSession& session, Held& held, EndedStream& ended) {
    const auto found = held.aheadOut.find(ended.tag);
    if (found == held.aheadOut.end())
        return;
    const Held::Ahead ahead = std::move(found->second);
    held.aheadOut.erase(found);
    if (!ended.failure.empty() || ended.sendAgain)
        return;
    const AnswerHead& head = ended.head;
    session.Cookies().TakeFromAnswer(head.Values("Set-Cookie"), head.Values("Set-Cookie2"),
                                     CookieOriginOf(ahead.target), CookieStore::Clock::now());
    if (head.statusCode < 200 || head.statusCode > 299 || head.statusCode == 204)
        return;
    const auto size = static_cast<std::size_t>(ended.body.Size());
    held.largestAhead = std::max(held.largestAhead, size);
    held.aheadBytes += size;
    held.aheadIn.insert_or_assign(ahead.address, std::move(ended.body));
}

// The jobs of one host over HTTP/2, starting on `connection`; what cannot go there (a redirect to
// another host, a server that picks HTTP/1.1 on a new connection) goes on as it can.
void FetchOverHttp2(const ClientSettings& settings, TlsConnector& tls, HttpSession& session, Held& held,
                    std::vector<Job> jobs, std::unique_ptr<Http2Connection> h2, const FetchHooks& hooks) {
    const int streams = StreamsFor(settings);
    const std::string origin = OriginOf(jobs.front().target);
    const std::string host = HostForResolver(jobs.front().target.host);
    const std::uint16_t port = PortNumber(jobs.front().target.port, true);
    const Dialer dialer(settings);
    std::deque<Job> waiting;
    std::map<std::int32_t, Job> inFlight;  // by stream tag: the job's index, or a request's made ahead
    std::vector<Job> elsewhere;            // sent on to another host
    AdoptAhead(held, jobs, waiting, inFlight, hooks);
    while (!waiting.empty() || !inFlight.empty()) {
        if (!waiting.empty() && h2->Open() == 0 && h2->Room() == 0 && !h2->GoneAway()) {
            // A server whose limit of streams is 0 takes no request at all.
            for (const Job& job : waiting)
                Fail(job, u"the server takes no requests on its connection", hooks);
            break;
        }
        if (!waiting.empty() && h2->Open() == 0 && h2->GoneAway()) {
            // The connection has gone away: the rest go on a new one.
            std::unique_ptr<Connection> next;
            try {
                next = tls.Open(host, port, true, dialer);
            } catch (const Error& error) {
                for (const Job& job : waiting)
                    Fail(job, error.Message(), hooks);
                waiting.clear();
                break;
            }
            if (next->ChosenProtocol() != "h2") {
                FetchOverHttp1(settings, &tls, session, held, {waiting.begin(), waiting.end()},
                               std::move(next), hooks);
                waiting.clear();
                break;
            }
            h2 = std::make_unique<Http2Connection>(std::move(next), ConnectionBudget(settings), streams,
                                                   static_cast<int>(waiting.size()));
            held.ForgetAhead();
        }
        for (int room = h2->Room(); room > 0 && !waiting.empty(); --room) {
            Job job = std::move(waiting.front());
            waiting.pop_front();
            Start(job, hooks);
            h2->Submit(job.index, "https", HostHeaderValue(job.target), RequestTarget(job.target),
                       Http2Fields(job.target, session, settings.userAgent));
            inFlight.emplace(job.index, std::move(job));
        }
        if (waiting.empty())
            SubmitAhead(settings, session, held, *h2, origin);
        // While only this fetch's last answers are awaited, what is asked ahead meanwhile goes at once.
        const auto askedMeanwhile = [&] {
            if (!waiting.empty())
                return false;
            const std::lock_guard<std::mutex> hold(held.askedLock);
            return MaySubmitAhead(settings, held, *h2);
        };
        for (EndedStream& ended : h2->Wait(askedMeanwhile)) {
            const auto found = inFlight.find(ended.tag);
            if (found == inFlight.end()) {
                KeepAhead(session, held, ended);
                continue;
            }
            Job job = std::move(found->second);
            inFlight.erase(found);
            // A request the server did not process goes again as often as it is refused (a server
            // that ends every connection after so many requests), within a bound; one whose
            // connection ended under it goes again once.
            if (ended.refused && job.refusals < kMostRefusals) {
                ++job.refusals;
                waiting.push_front(std::move(job));
                continue;
            }
            if (ended.sendAgain && !ended.refused && !job.sentAgain) {
                job.sentAgain = true;
                waiting.push_front(std::move(job));
                continue;
            }
            if (!ended.failure.empty()) {
                Fail(job, ended.failure, hooks);
                continue;
            }
            const AnswerHead& head = ended.head;
            session.Cookies().TakeFromAnswer(head.Values("Set-Cookie"), head.Values("Set-Cookie2"),
                                             CookieOriginOf(job.target), CookieStore::Clock::now());
            if (IsRedirect(head)) {
                if (++job.redirects >= kRedirectLimit) {
                    // As over HTTP/1.1: the end of a redirect chain is a success without content.
                    ByteBuffer none;
                    hooks.ended(job.index, none, {});
                    continue;
                }
                const std::string location(TrimBlanks(head.Value("Location")));
                try {
                    job.target = ResolveAgainst(std::u16string(location.begin(), location.end()), job.target);
                } catch (const Error& error) {
                    Fail(job, error.Message(), hooks);
                    continue;
                }
                job.address = AddressText(job.target);
                if (OriginOf(job.target) == origin)
                    waiting.push_front(std::move(job));
                else
                    elsewhere.push_back(std::move(job));
                continue;
            }
            if (head.statusCode < 200 || head.statusCode > 299) {
                Fail(job, std::u16string(head.statusLine.begin(), head.statusLine.end()), hooks);
                continue;
            }
            if (head.statusCode == 204)
                ended.body.SetSize(0);
            hooks.ended(job.index, ended.body, {});
            // Kept for the next streams, whose answers then land in memory in use already; more
            // would hold memory against the budget.
            if (h2->Spare() < kSpareBodies && (!waiting.empty() || h2->Open() > 0))
                h2->GiveBack(std::move(ended.body));
        }
    }
    if (!h2->GoneAway()) {
        h2->ReleaseSpare();
        held.http2 = std::move(h2);
    } else {
        held.ForgetAhead();
    }
    FetchInTurn(session, std::move(elsewhere), hooks);
}

// The connection opened ahead for `origin`, if one was: null when none was or it could not be
// opened (the fetch then meets the failure in its own words). One that speaks HTTP/2 becomes the
// kept one, with its requests out. A cancel goes on up.
std::unique_ptr<Connection> TakeAhead(Held& held, const std::string& origin) {
    if (!held.ahead.valid() || held.aheadOrigin != origin)
        return nullptr;
    Held::Opened opened;
    try {
        opened = held.ahead.get();
    } catch (const Error&) {
        return nullptr;
    }
    if (opened.http2) {
        held.http2 = std::move(opened.http2);
        held.ForgetAhead();
        held.aheadOut = std::move(opened.out);
    }
    return std::move(opened.connection);
}

// The jobs of one host: over HTTP/2 where the server picks it, else over HTTP/1.1 connections;
// on the connections kept from the fetch before when it was to the same host, or on the one
// opened ahead for it.
void FetchFromHost(const ClientSettings& settings, TlsConnector* tls, HttpSession& session, Held& held,
                   std::vector<Job> jobs, const FetchHooks& hooks) {
    const Address& target = jobs.front().target;
    const std::string origin = OriginOf(target);
    if (held.origin != origin) {
        held.http2.reset();
        held.sessions.clear();
        held.ForgetAhead();
        held.origin = origin;
    }
    std::unique_ptr<Connection> first = TakeAhead(held, origin);
    const int streams = StreamsFor(settings);
    if (held.http2 && !held.http2->GoneAway()) {
        FetchOverHttp2(settings, *tls, session, held, std::move(jobs), std::move(held.http2), hooks);
        return;
    }
    held.http2.reset();
    held.ForgetAhead();
    if (!held.sessions.empty() || !IsSecure(target) || tls == nullptr || !settings.offerHttp2) {
        FetchOverHttp1(settings, tls, session, held, std::move(jobs), std::move(first), hooks);
        return;
    }
    if (!first) {
        try {
            first = tls->Open(HostForResolver(target.host), PortNumber(target.port, true), true,
                              Dialer(settings));
        } catch (const Error&) {
            // Each picture then fails with its own attempt to connect, in its own words.
            FetchOverHttp1(settings, tls, session, held, std::move(jobs), nullptr, hooks);
            return;
        }
    }
    if (first->ChosenProtocol() == "h2") {
        auto http2 = std::make_unique<Http2Connection>(std::move(first), ConnectionBudget(settings), streams,
                                                       static_cast<int>(jobs.size()));
        FetchOverHttp2(settings, *tls, session, held, std::move(jobs), std::move(http2), hooks);
    } else {
        FetchOverHttp1(settings, tls, session, held, std::move(jobs), std::move(first), hooks);
    }
}

// True when one of `jobs` was asked for ahead: its answer came, its request is out, or a connection
// is being opened ahead to its host.
bool AskedAhead(const Held& held, const std::vector<Job>& jobs) {
    return std::any_of(jobs.begin(), jobs.end(), [&](const Job& job) {
        const bool out = std::any_of(held.aheadOut.begin(), held.aheadOut.end(),
                                     [&](const auto& entry) { return entry.second.address == job.address; });
        return out || held.aheadIn.count(job.address) != 0 ||
               (held.ahead.valid() && IsSecure(job.target) && held.aheadOrigin == OriginOf(job.target));
    });
}

}  // namespace

void FetchMany(const ClientSettings* settings, TlsConnector* tls, HttpSession& session, KeptConnections& kept,
               const std::vector<std::u16string>& addresses, const FetchHooks& hooks) {
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        Job job;
        job.index = static_cast<std::int32_t>(i);
        job.address = addresses[i];
        try {
            job.target = ResolveAgainst(addresses[i], session.CurrentAddress());
        } catch (const Error&) {
            // Leads nowhere: the client's own fetch fails it in its words.
        }
        jobs.push_back(std::move(job));
    }
    // One address alone goes through the client's own connection, unless it was asked for ahead.
    if (settings == nullptr || settings->parallelMax == 1 ||
        (jobs.size() <= 1 && !AskedAhead(*kept.held, jobs))) {
        FetchInTurn(session, std::move(jobs), hooks);
        return;
    }
    // Host by host, in the order the hosts first appear; what is neither http nor https (or leads
    // nowhere) goes through the client's own fetch, which fails it in its words.
    std::vector<std::string> origins;
    std::map<std::string, std::vector<Job>> byOrigin;
    for (Job& job : jobs) {
        const bool web = IsSecure(job.target) || EqualsIgnoringAsciiCase(job.target.scheme, u"http");
        const std::string origin = web ? OriginOf(job.target) : std::string();
        if (byOrigin.find(origin) == byOrigin.end())
            origins.push_back(origin);
        byOrigin[origin].push_back(std::move(job));
    }
    for (const std::string& origin : origins) {
        if (settings->cancel != nullptr)
            settings->cancel->ThrowIfRaised();
        if (origin.empty())
            FetchInTurn(session, std::move(byOrigin[origin]), hooks);
        else
            FetchFromHost(*settings, tls, session, *kept.held, std::move(byOrigin[origin]), hooks);
    }
}

void ConnectAhead(const ClientSettings* settings, TlsConnector* tls, HttpSession& session,
                  KeptConnections& kept, const std::u16string& address,
                  const std::vector<std::u16string>& requests) {
    if (settings == nullptr || settings->parallelMax == 1 || tls == nullptr)
        return;
    Address target;
    try {
        target = ResolveAgainst(address, session.CurrentAddress());
    } catch (const Error&) {
        return;
    }
    if (!IsSecure(target))
        return;
    Held& held = *kept.held;
    const std::string origin = OriginOf(target);
    const bool keptThere =
        held.origin == origin && ((held.http2 && !held.http2->GoneAway()) || !held.sessions.empty());
    if (keptThere || (held.ahead.valid() && held.aheadOrigin == origin))
        return;
    // The requests are made here, with this thread's cookies; the connection's thread only sends them.
    struct Request {
        std::int32_t tag;
        Held::Ahead ahead;
        std::string authority, path;
        std::vector<HeaderField> fields;
    };
    std::vector<Request> made;
    const int streams = StreamsFor(*settings);
    for (const std::u16string& asked : settings->offerHttp2 ? requests : std::vector<std::u16string>()) {
        Address to;
        try {
            to = ResolveAgainst(asked, session.CurrentAddress());
        } catch (const Error&) {
            continue;
        }
        const bool again =
            std::any_of(made.begin(), made.end(), [&](const Request& r) { return r.ahead.address == asked; });
        if (!IsSecure(to) || OriginOf(to) != origin || again || static_cast<int>(made.size()) == streams)
            continue;
        made.push_back({held.nextAheadTag--,
                        {asked, to},
                        HostHeaderValue(to),
                        RequestTarget(to),
                        Http2Fields(to, session, settings->userAgent)});
    }
    held.aheadOrigin = origin;
    held.ahead =
        std::async(std::launch::async, [tls, dialer = Dialer(*settings), host = HostForResolver(target.host),
                                        port = PortNumber(target.port, true), offer = settings->offerHttp2,
                                        budget = ConnectionBudget(*settings), streams,
                                        made = std::move(made)]() mutable {
            Held::Opened opened;
            opened.connection = tls->Open(host, port, offer, dialer);
            if (made.empty() || opened.connection->ChosenProtocol() != "h2")
                return opened;
            opened.http2 = std::make_unique<Http2Connection>(std::move(opened.connection), budget, streams,
                                                             static_cast<int>(made.size()));
            for (Request& request : made) {
                opened.http2->Submit(request.tag, "https", request.authority, request.path, request.fields);
                opened.out.emplace(request.tag, std::move(request.ahead));
            }
            opened.http2->Send();
            return opened;
        });
}

void FetchAhead(KeptConnections& kept, const std::vector<std::u16string>& addresses,
                const CookieStore& cookies) {
    Held& held = *kept.held;
    const std::lock_guard<std::mutex> hold(held.askedLock);
    held.asked.insert(held.asked.end(), addresses.begin(), addresses.end());
    held.askedCookies = cookies;
    held.askedCookiesNew = true;
}

}  // namespace fotomanta
