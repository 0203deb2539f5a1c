/*
 * Serves TLS connections one at a time on a single thread: accept, handshake, script, close.
 * TlsConnection gives the script its view of the OpenSSL session, while Serve keeps the descriptor
 * and closes it after the script. The destructor shuts down both the listening socket and the
 * current connection to unblock that thread, then joins it; the mutex covers the handover of the
 * current descriptor.
 */
#include "support/ScriptedTlsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>

namespace fotomanta::test {

struct ScriptedTlsServer::State {
    SSL_CTX* context = nullptr;
    int listenFd = -1;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    int connectionFd = -1;  // the connection being served, shut down to stop
    std::uint16_t port = 0;
};

namespace {

// Owns the SSL object but not the descriptor, which Serve closes. A null m_ssl means closed: reads
// find no new request, sends return false and a further CloseWithoutNotify does nothing.
class TlsConnection : public ScriptedTlsServer::Connection {
public:
    TlsConnection(SSL* ssl, int fd) : m_ssl(ssl), m_fd(fd) {}
    ~TlsConnection() override { CloseWithoutNotify(); }

    bool Handshake() { return SSL_accept(m_ssl) == 1; }

    std::string ReadRequest() override {
        while (m_ssl != nullptr) {
            if (const auto end = m_pending.find("\r\n\r\n"); end != std::string::npos) {
                std::string head = m_pending.substr(0, end + 4);
                m_pending.erase(0, end + 4);
                return head;
            }
            char chunk[4096];
            std::size_t got = 0;
            // The socket blocks without a time limit, so a silent client holds this call until it
            // leaves or the server's destructor shuts the connection down.
            if (SSL_read_ex(m_ssl, chunk, sizeof chunk, &got) != 1)
                return {};
            m_pending.append(chunk, got);
        }
        return {};
    }

    bool Send(std::string_view bytes) override {
        std::size_t written = 0;
        // Without partial writes enabled, OpenSSL reports success only once all the bytes are
        // written.
        return m_ssl != nullptr && SSL_write_ex(m_ssl, bytes.data(), bytes.size(), &written) == 1;
    }

    void SendSessionTicket() override {
        // The first call only queues the ticket; SSL_do_handshake sends it without waiting for the
        // next application data.
        if (m_ssl != nullptr && SSL_new_session_ticket(m_ssl) == 1)
            SSL_do_handshake(m_ssl);
    }

    void CloseWithNotify() override {
        if (m_ssl != nullptr)
            SSL_shutdown(m_ssl);
        CloseWithoutNotify();
    }

    void CloseWithoutNotify() override {
        if (m_ssl == nullptr)
            return;
        // A session whose connection did not end with close_notify is of no use to OpenSSL.
        SSL_set_quiet_shutdown(m_ssl, 1);
        SSL_free(m_ssl);
        m_ssl = nullptr;
        ::shutdown(m_fd, SHUT_RDWR);
    }

    void Reset() override {
        // Closing with a zero linger time sends RST instead of FIN.
        linger hard{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        if (m_ssl != nullptr) {
            SSL_set_quiet_shutdown(m_ssl, 1);
            SSL_free(m_ssl);
            // Null makes the destructor skip its shutdown, which would send FIN first; the close
            // in Serve then sends the reset.
            m_ssl = nullptr;
        }
    }

private:
    SSL* m_ssl;
    int m_fd;
    std::string m_pending;
};

}  // namespace

ScriptedTlsServer::ScriptedTlsServer(const TestAuthority::Identity& identity, Script script)
    : m_state(std::make_unique<State>()), m_script(std::move(script)) {
    m_state->context = SSL_CTX_new(TLS_server_method());
    if (m_state->context == nullptr ||
        SSL_CTX_use_certificate_chain_file(m_state->context, identity.certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(m_state->context, identity.key.c_str(), SSL_FILETYPE_PEM) != 1) {
        throw std::runtime_error("scripted TLS server: cannot load the identity");
    }
    m_state->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_state->listenFd < 0 ||
        ::bind(m_state->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_state->listenFd, 8) != 0) {
        throw std::runtime_error("scripted TLS server: cannot listen: " + std::to_string(errno));
    }
    socklen_t length = sizeof address;
    ::getsockname(m_state->listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_state->port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

ScriptedTlsServer::~ScriptedTlsServer() {
    // Set before the lock is taken: if Serve stores a new descriptor after the check below, it
    // sees the flag and shuts it down itself.
    m_state->stopping = true;
    // Wakes the accept and whatever the script waits for on the connection.
    ::shutdown(m_state->listenFd, SHUT_RDWR);
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->connectionFd >= 0)
            ::shutdown(m_state->connectionFd, SHUT_RDWR);
    }
    m_thread.join();
    ::close(m_state->listenFd);
    // Freed only after the join, since Serve makes its SSL objects from this context.
    SSL_CTX_free(m_state->context);
}

std::string ScriptedTlsServer::Url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(m_state->port) + std::string(path);
}

void ScriptedTlsServer::Serve() {
    // OpenSSL writes with write(): a client that has gone must make it fail, not end the tests.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // Blocked for this thread alone; the write then fails with EPIPE.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!m_state->stopping) {
        const int fd = ::accept4(m_state->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a client that left before being accepted is no reason to
            // stop; the failure after the destructor's shutdown is.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        {
            std::lock_guard lock(m_state->mutex);
            m_state->connectionFd = fd;
            if (m_state->stopping)
                ::shutdown(fd, SHUT_RDWR);
        }
        SSL* ssl = SSL_new(m_state->context);
        SSL_set_fd(ssl, fd);
        {
            // The inner scope destroys the connection, which still uses fd, before fd is closed.
            TlsConnection connection(ssl, fd);
            if (connection.Handshake()) {
                ++m_connections;
                if (SSL_session_reused(ssl) == 1)
                    ++m_resumed;
                m_script(connection);
            }
        }
        ERR_clear_error();
        {
            // Cleared before the close, so the destructor cannot shut down a reused number.
            std::lock_guard lock(m_state->mutex);
            m_state->connectionFd = -1;
        }
        ::close(fd);
    }
}

}  // namespace fotomanta::test
