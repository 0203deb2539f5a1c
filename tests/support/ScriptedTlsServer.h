#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "support/TestAuthority.h"

namespace fotomanta::test {

// A TLS peer for tests on 127.0.0.1, port 0: accepts one connection after another on a thread of
// its own, completes the server's side of the handshake with the identity given, and runs the
// script on each connection. It does what nginx will not: sends a session ticket whenever told,
// and closes with or without close_notify. The destructor stops it and joins the thread.
class ScriptedTlsServer {
public:
    // One accepted TLS connection, as the script sees it.
    class Connection {
    public:
        virtual ~Connection() = default;
        // Reads one request head, up to and including its empty line; empty when the peer closed.
        virtual std::string ReadRequest() = 0;
        // Sends the bytes as application data; false when the peer is gone.
        virtual bool Send(std::string_view bytes) = 0;
        // Sends a TLS 1.3 session ticket now, as a server may at any time after the handshake.
        virtual void SendSessionTicket() = 0;
        // Closes with close_notify, then the socket.
        virtual void CloseWithNotify() = 0;
        // Closes the socket alone, as a server that skips close_notify does.
        virtual void CloseWithoutNotify() = 0;
        // Drops TLS without a word and makes the socket end with a reset when the script returns:
        // the client's next read then fails with "connection reset". Last in a script.
        virtual void Reset() = 0;
    };
    using Script = std::function<void(Connection&)>;

    ScriptedTlsServer(const TestAuthority::Identity& identity, Script script);
    ~ScriptedTlsServer();
    ScriptedTlsServer(const ScriptedTlsServer&) = delete;
    ScriptedTlsServer& operator=(const ScriptedTlsServer&) = delete;

    // "https://127.0.0.1:PORT" followed by `path`.
    std::string Url(std::string_view path = "/") const;
    // How many connections completed their handshake so far.
    int Connections() const { return m_connections.load(); }
    // How many of them resumed an earlier session instead of a full handshake.
    int ResumedConnections() const { return m_resumed.load(); }

private:
    struct State;
    void Serve();

    std::unique_ptr<State> m_state;
    Script m_script;
    std::atomic<int> m_connections{0};
    std::atomic<int> m_resumed{0};
    std::thread m_thread;
};

}  // namespace fotomanta::test
