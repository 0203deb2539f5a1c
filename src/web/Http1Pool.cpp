#include "web/Http1Pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "common/Cancelled.h"
#include "common/Error.h"
#include "web/Dialer.h"
#include "web/HostAndPort.h"
#include "web/SocketConnector.h"
#include "web/TlsConnector.h"

namespace fotomanta {
namespace fetching {
namespace {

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

}  // namespace

void FetchOverHttp1(const ClientSettings& settings, TlsConnector* tls, HttpSession& session, Held& held,
                    std::vector<Job> jobs, std::unique_ptr<Connection> first, const FetchHooks& hooks) {
    const int connections = settings.parallelMax > 0 ? settings.parallelMax : kHttp1Connections;
    // Nothing goes ahead over HTTP/1.1: what was asked ahead for these goes now, and the rest waits
    // for its own fetch.
    ForgetAsked(held, jobs);
    Http1Pool pool(settings, tls, session.Cookies(), held, std::move(jobs));
    pool.Run(connections, std::move(first), hooks);
}

}  // namespace fetching
}  // namespace fotomanta
