/*
 * Accepts loopback connections on one thread and runs the script for each on a worker thread of
 * its own. The script reads request heads through ScriptedConnection, which records them in the
 * server, and answers with raw bytes. The server mutex guards the request list and the open
 * descriptors. Stopping sets a flag and writes to a pipe that the polls watch, so that waiting
 * threads leave and can be joined.
 */
#include "support/ScriptedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <utility>

namespace fotomanta::test {
namespace {

// A test whose client never sends a whole request must fail, not hang.
constexpr int kPatienceMs = 10'000;

std::runtime_error SystemError(const char* what) {
    return std::runtime_error(std::string(what) + ": " + std::to_string(errno));
}

}  // namespace

ScriptedConnection::ScriptedConnection(ScriptedServer& server, int fd, int index)
    : m_server(server), m_fd(fd), m_index(index) {}

ScriptedConnection::~ScriptedConnection() {
    Close();
}

std::string ScriptedConnection::ReadRequest() {
    // One deadline covers the whole head, so a client that trickles bytes cannot extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (m_fd >= 0) {
        // Searched before reading, since one recv may bring two heads: the second then waits in
        // m_pending, and the next call returns it without touching the socket.
        if (const auto end = m_pending.find("\r\n\r\n"); end != std::string::npos) {
            std::string head = m_pending.substr(0, end + 4);
            m_pending.erase(0, end + 4);
            m_server.Record(m_index, head);
            return head;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || m_server.Stopping())
            return {};
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_server.WakeFd(), POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR)
                continue;
            return {};
        }
        if (fds[1].revents != 0)
            return {};
        if (fds[0].revents == 0)
            continue;
        char chunk[4096];
        const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the peer closed; an unfinished head is neither returned nor recorded.
        if (got <= 0)
            return {};
        m_pending.append(chunk, static_cast<std::size_t>(got));
    }
    return {};
}

std::string ScriptedConnection::ReadAvailable() {
    // Bytes left over from ReadRequest are returned alone, without waiting for more; otherwise one
    // successful recv, at most 4096 bytes, ends the loop.
    std::string bytes = std::exchange(m_pending, {});
    while (bytes.empty() && m_fd >= 0 && !m_server.Stopping()) {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_server.WakeFd(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, kPatienceMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || fds[1].revents != 0)
            break;
        char chunk[4096];
        const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

bool ScriptedConnection::Send(std::string_view bytes) {
    while (!bytes.empty() && m_fd >= 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the process. send may take only part, so the loop goes on with the rest.
        const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return bytes.empty();
}

bool ScriptedConnection::SendInPieces(std::string_view bytes, std::size_t piece,
                                      std::chrono::milliseconds pause) {
    // A piece of 0 would never advance. With 10 bytes and piece 4 the sends are 4, 4 and 2, with
    // two pauses.
    piece = std::max<std::size_t>(piece, 1);
    while (!bytes.empty()) {
        const auto n = std::min(piece, bytes.size());
        if (!Send(bytes.substr(0, n)))
            return false;
        bytes.remove_prefix(n);
        if (!bytes.empty())
            std::this_thread::sleep_for(pause);
    }
    return true;
}

void ScriptedConnection::Close() {
    if (m_fd < 0)
        return;
    // Forgetting and closing the descriptor under one lock keeps Stop from shutting down a number
    // that the system has already given to another socket. Callers must not hold the mutex.
    std::lock_guard lock(m_server.m_mutex);
    std::erase(m_server.m_openFds, m_fd);
    ::close(m_fd);
    m_fd = -1;
}

void ScriptedConnection::Reset() {
    if (m_fd < 0)
        return;
    // Closing with a zero linger time sends RST instead of FIN.
    linger hard{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    Close();
}

ScriptedServer::ScriptedServer(Script script) : m_script(std::move(script)) {
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        throw SystemError("pipe2");
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        throw SystemError("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw SystemError("bind");
    if (::listen(m_listenFd, 64) != 0)
        throw SystemError("listen");
    socklen_t length = sizeof address;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

ScriptedServer::~ScriptedServer() {
    Stop();
}

ScriptedServer::Script ScriptedServer::Replies(std::vector<Reply> replies) {
    std::vector<Step> steps;
    steps.reserve(replies.size());
    for (Reply& reply : replies) {
        // With KeepOpen the step simply returns, and the loop in Steps reads the next request on
        // the same connection.
        steps.emplace_back([reply = std::move(reply)](ScriptedConnection& connection) {
            connection.Send(reply.bytes);
            if (reply.then == Reply::Then::Close)
                connection.Close();
            if (reply.then == Reply::Then::Reset)
                connection.Reset();
        });
    }
    return Steps(std::move(steps));
}

ScriptedServer::Script ScriptedServer::Steps(std::vector<Step> steps) {
    // Held by pointer so that every copy of the script, on whichever thread, draws from one list
    // and one counter.
    auto shared = std::make_shared<std::vector<Step>>(std::move(steps));
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    return [shared, next](ScriptedConnection& connection) {
        // A closed connection reads no further request.
        while (!connection.ReadRequest().empty()) {
            // With two steps, the third request gets index 2 and the script returns, which closes
            // that connection.
            const std::size_t index = next->fetch_add(1);
            if (index >= shared->size())
                return;
            (*shared)[index](connection);
        }
    };
}

std::string ScriptedServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::vector<RecordedRequest> ScriptedServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void ScriptedServer::Record(int connection, std::string head) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back({connection, std::move(head)});
}

void ScriptedServer::AcceptLoop() {
    while (!Stopping()) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int index = m_connections.fetch_add(1);
        // Held until the worker is stored, so the descriptor is listed before the worker's Close
        // can remove it.
        std::lock_guard lock(m_mutex);
        m_openFds.push_back(fd);
        m_workers.emplace_back([this, fd, index] {
            ScriptedConnection connection(*this, fd, index);
            m_script(connection);
        });
    }
}

void ScriptedServer::Stop() {
    // The first call does the work; the destructor's call after an explicit Stop returns here.
    if (m_stopping.exchange(true))
        return;
    const char wake = 1;
    // Nobody reads this byte, so the pipe stays readable and wakes every poll, not just one.
    [[maybe_unused]] auto ignored = ::write(m_wake[1], &wake, 1);
    {
        // Unblock scripts that sit in a send to a peer that no longer reads.
        std::lock_guard lock(m_mutex);
        for (int fd : m_openFds)
            ::shutdown(fd, SHUT_RDWR);
    }
    // The acceptor goes first, so m_workers no longer grows while it is walked. The mutex is free
    // by now, because workers need it in Close and Record.
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (auto& worker : m_workers)
        worker.join();
    ::close(m_listenFd);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

}  // namespace fotomanta::test
