#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fotomanta::test {

class ScriptedServer;

// One accepted connection, as the server's script sees it.
class ScriptedConnection {
public:
    ScriptedConnection(ScriptedServer& server, int fd, int index);
    ~ScriptedConnection();
    ScriptedConnection(const ScriptedConnection&) = delete;
    ScriptedConnection& operator=(const ScriptedConnection&) = delete;

    // Reads one request head, up to and including its empty line, and records it. Empty when the
    // peer closed, the server stops, or nothing complete arrived within the server's patience.
    std::string ReadRequest();
    // Waits for bytes (within the server's patience) and takes all that have arrived, request or
    // not; empty when the peer closed, the server stops, or nothing came.
    std::string ReadAvailable();
    // Sends the bytes exactly as given; false when the peer is gone.
    bool Send(std::string_view bytes);
    // Sends the bytes in pieces of `piece` bytes with `pause` between them.
    bool SendInPieces(std::string_view bytes, std::size_t piece, std::chrono::milliseconds pause);
    // Closes gracefully: the peer reads the end of the stream.
    void Close();
    // Closes with a reset: the peer's next read or write fails with "connection reset".
    void Reset();
    // 0 for the first connection the server accepted, 1 for the next, ...
    int Index() const { return m_index; }

private:
    ScriptedServer& m_server;
    int m_fd;
    int m_index;
    std::string m_pending;  // bytes read past the last request head
};

// One answer of a Replies script and what the server does with the connection after it.
struct Reply {
    enum class Then { KeepOpen, Close, Reset };
    std::string bytes;
    Then then = Then::KeepOpen;
};

// A request head as the server read it, with the connection it came on.
struct RecordedRequest {
    int connection;
    std::string head;
};

// An HTTP peer for tests: listens on 127.0.0.1, port 0, and runs a script on every accepted
// connection, each on a thread of its own. The destructor stops it and joins every thread.
class ScriptedServer {
public:
    using Script = std::function<void(ScriptedConnection&)>;
    // What the server does about one request: answer it, cut the connection, ...
    using Step = std::function<void(ScriptedConnection&)>;

    explicit ScriptedServer(Script script);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // A script that answers the requests in order, across connections, with `replies`; after the
    // last one it closes every connection.
    static Script Replies(std::vector<Reply> replies);
    // A script that meets the requests in order, across connections, with `steps`; a step that
    // closes its connection ends that connection's turn. After the last step it closes every
    // connection.
    static Script Steps(std::vector<Step> steps);

    // The port that the server listens on.
    std::uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:PORT" followed by `path`.
    std::string Url(std::string_view path = "/") const;
    // How many connections were accepted so far.
    int Connections() const { return m_connections.load(); }
    // Every request head read so far, in order of arrival.
    std::vector<RecordedRequest> Requests() const;
    // Stops accepting, ends every connection and joins the threads; called by the destructor.
    void Stop();

private:
    friend class ScriptedConnection;
    void AcceptLoop();
    void Record(int connection, std::string head);
    bool Stopping() const { return m_stopping.load(); }
    int WakeFd() const { return m_wake[0]; }

    Script m_script;
    int m_listenFd = -1;
    int m_wake[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<RecordedRequest> m_requests;
    std::vector<int> m_openFds;
    std::vector<std::thread> m_workers;
    std::thread m_acceptor;
};

}  // namespace fotomanta::test
