#include "web/FetchMany.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mutex>

#include "common/AsciiCase.h"
#include "common/Error.h"
#include "platform/CancelSignal.h"
#include "web/AsciiText.h"
#include "web/FetchJob.h"
#include "web/HostAndPort.h"
#include "web/Http1Pool.h"
#include "web/Http2Connection.h"
#include "web/RequestHead.h"
#include "web/TlsConnector.h"

namespace fotomanta {
namespace {

using namespace fetching;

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

// True when a request for `address` is out ahead.
bool OutAhead(const Held& held, const std::u16string& address) {
    return std::any_of(held.aheadOut.begin(), held.aheadOut.end(),
                       [&](const auto& entry) { return entry.second.address == address; });
}

// Whether one more request asked for ahead may go, with held.askedLock held: one is asked, the
// connection has room, and the answers that came ahead and those on their way stay within their
// part of the budget.
bool MaySubmitAhead(const ClientSettings& settings, const Held& held, const Http2Connection& h2) {
    const std::size_t each = std::max(held.largestAhead, kLeastAheadAnswer);
    return !held.asked.empty() && h2.Room() > 0 &&
           held.aheadBytes + (held.aheadOut.size() + 1) * each <= AheadBudget(settings);
}

// Sends, in the room the fetch's own requests leave, what was asked for ahead on this host, while
// the answers that came ahead and those on their way stay within their part of the budget. An
// address of another host, or one that leads nowhere, is left for its own fetch.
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
        if (!IsSecure(target) || OriginOf(target) != origin || OutAhead(held, address) ||
            held.aheadIn.count(address) != 0)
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
        return OutAhead(held, job.address) || held.aheadIn.count(job.address) != 0 ||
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
