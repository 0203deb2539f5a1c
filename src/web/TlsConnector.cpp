#include "web/TlsConnector.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "common/Error.h"
#include "common/Utf.h"
#include "platform/FileDescriptor.h"
#include "platform/RetryOnInterrupt.h"
#include "platform/Socket.h"
#include "platform/SystemErrorText.h"
#include "web/AsciiText.h"

namespace fotomanta {
namespace {

// Room for several records per read from the socket: fewer calls into the system for a large body.
constexpr int kReadBufferLength = 64 * 1024;
// ALPN's list: each name after its length.
constexpr unsigned char kHttp2Protocols[] = {2, 'h', '2', 8, 'h', 't', 't', 'p', '/', '1', '.', '1'};

struct SslContextFree {
    void operator()(SSL_CTX* context) const noexcept { SSL_CTX_free(context); }
};
struct SslFree {
    void operator()(SSL* ssl) const noexcept { SSL_free(ssl); }
};
struct SessionFree {
    void operator()(SSL_SESSION* session) const noexcept { SSL_SESSION_free(session); }
};
struct BioMethodFree {
    void operator()(BIO_METHOD* method) const noexcept { BIO_meth_free(method); }
};
struct BioFree {
    void operator()(BIO* bio) const noexcept { BIO_free(bio); }
};
struct CertificateFree {
    void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};
using SessionPointer = std::unique_ptr<SSL_SESSION, SessionFree>;

[[noreturn]] void ThrowText(const std::string& utf8) {
    throw Error(Utf8ToUtf16(utf8));
}

// The reason of the first failure on OpenSSL's error queue, in OpenSSL's words; empties the queue.
std::string QueuedReason() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return {};
    if (const char* reason = ERR_reason_error_string(code); reason != nullptr)
        return reason;
    return "failure without a description";
}

bool IsAddressLiteral(const std::string& host) {
    unsigned char address[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.c_str(), address) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// The whole file, or an Error that names it and says why it cannot be had.
std::string ReadAuthorityFile(const std::string& path) {
    const auto fail = [&](int error) {
        ThrowText("cannot read the certificate authority file " + path + ": " +
                  Utf16ToUtf8(SystemErrorText(error)));
    };
    const FileDescriptor file(RetryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
    if (file.Get() < 0)
        fail(errno);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0)
        fail(errno);
    if (S_ISDIR(status.st_mode))
        fail(EISDIR);
    std::string content;
    char piece[16 * 1024];
    for (;;) {
        const ssize_t got = RetryOnInterrupt([&] { return ::read(file.Get(), piece, sizeof piece); });
        if (got < 0)
            fail(errno);
        if (got == 0)
            return content;
        content.append(piece, static_cast<std::size_t>(got));
    }
}

}  // namespace

// What every connection of one connector shares: OpenSSL's settings and trusted authorities, the
// bridge from OpenSSL to our sockets, and the last session of every host and port. OpenSSL's
// settings are made at the first connection: making them costs some 10 million instructions
// (its providers and ciphers), which a run that reaches no https host need not pay.
struct TlsConnectorState {
    // Guards the settings as they are made, and the kept sessions.
    std::mutex lock;
    std::unique_ptr<SSL_CTX, SslContextFree> ssl;
    std::unique_ptr<BIO_METHOD, BioMethodFree> socketBio;
    std::map<std::string, SessionPointer> sessions;  // by "host:port"
    // The extra authority's certificates, read when the connector is made, until `ssl` takes them.
    std::vector<std::unique_ptr<X509, CertificateFree>> extraAuthorities;
};

namespace {

// One TLS connection over one of our sockets. OpenSSL reaches the socket through a BIO of our
// own, so connects, sends and reads keep the socket's failure messages and its watch on the
// cancel signal. A failure raised by the socket inside an OpenSSL call is held and raised again
// once OpenSSL has returned, so that no exception crosses OpenSSL's C frames.
class TlsConnection : public Connection {
public:
    TlsConnection(std::shared_ptr<TlsConnectorState> context, Socket socket, std::string host,
                  std::uint16_t port, bool offerHttp2)
        : m_context(std::move(context)),
          m_socket(std::move(socket)),
          m_host(std::move(host)),
          m_sessionKey(LowerCase(m_host) + ":" + std::to_string(port)),
          m_ssl(SSL_new(m_context->ssl.get())),
          m_offerHttp2(offerHttp2) {
        if (!m_ssl)
            ThrowText("TLS handshake with " + m_host + " failed: " + QueuedReason());
        BIO* bio = BIO_new(m_context->socketBio.get());
        if (bio == nullptr)
            ThrowText("TLS handshake with " + m_host + " failed: " + QueuedReason());
        BIO_set_data(bio, this);
        BIO_set_init(bio, 1);
        SSL_set_bio(m_ssl.get(), bio, bio);
        SSL_set_ex_data(m_ssl.get(), 0, this);
    }

    ~TlsConnection() override {
        // close_notify tells the server that the stream ended where we meant it to. A connection
        // that failed gets none, but is still marked as shut down: OpenSSL would otherwise spoil
        // its session for the next connection to the host, as if the failure had been TLS's own
        // (a failure of TLS itself has spoilt it already).
        if (m_handshakeDone) {
            if (m_failure)
                SSL_set_quiet_shutdown(m_ssl.get(), 1);
            m_nonBlocking = true;
            SSL_shutdown(m_ssl.get());
        }
        ERR_clear_error();
    }

    TlsConnection(const TlsConnection&) = delete;
    TlsConnection& operator=(const TlsConnection&) = delete;

    void Handshake() {
        SSL* ssl = m_ssl.get();
        if (IsAddressLiteral(m_host)) {
            // RFC 6066, section 3: no server name for an address; the certificate must name the address.
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), m_host.c_str());
        } else {
            // SSL_set_tlsext_host_name, without the macro's cast.
            SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                     const_cast<char*>(m_host.c_str()));
            SSL_set1_host(ssl, m_host.c_str());
        }
        if (m_offerHttp2)
            SSL_set_alpn_protos(ssl, kHttp2Protocols, sizeof kHttp2Protocols);
        {
            const std::lock_guard<std::mutex> hold(m_context->lock);
            if (const auto found = m_context->sessions.find(m_sessionKey); found != m_context->sessions.end())
                SSL_set_session(ssl, found->second.get());
        }
        ERR_clear_error();
        const int result = SSL_connect(ssl);
        if (result != 1)
            ThrowHandshakeFailure(result);
        m_handshakeDone = true;
        const unsigned char* chosen = nullptr;
        unsigned int chosenLength = 0;
        SSL_get0_alpn_selected(ssl, &chosen, &chosenLength);
        if (chosen != nullptr)
            m_chosenProtocol.assign(reinterpret_cast<const char*>(chosen), chosenLength);
    }

    std::string_view ChosenProtocol() const override { return m_chosenProtocol; }

    void Send(std::span<const std::uint8_t> bytes) override {
        RaiseEarlierFailure();
        ERR_clear_error();
        std::size_t written = 0;
        const int result = SSL_write_ex(m_ssl.get(), bytes.data(), bytes.size(), &written);
        if (result != 1)
            ThrowStreamFailure(result);
    }

    std::size_t Read(std::span<std::uint8_t> room) override {
        if (m_ended)
            return 0;
        RaiseEarlierFailure();
        std::size_t total = 0;
        // A large room takes every record that is already here, decrypted straight into it; once
        // something has been read, only what is here is taken, never waited for.
        while (total < room.size()) {
            std::size_t got = 0;
            ERR_clear_error();
            m_nonBlocking = total > 0;
            const int result = SSL_read_ex(m_ssl.get(), room.data() + total, room.size() - total, &got);
            m_nonBlocking = false;
            if (result == 1) {
                total += got;
                if (!SSL_has_pending(m_ssl.get()))
                    break;
                continue;
            }
            if (IsEnd(result)) {
                m_ended = true;
                break;
            }
            // What has arrived goes to the caller; a failure behind it is raised by the next call.
            if (total > 0)
                break;
            ThrowStreamFailure(result);
        }
        return total;
    }

    bool WaitReadable(std::chrono::milliseconds timeout) override {
        if (m_ended || m_failure || SSL_pending(m_ssl.get()) > 0)
            return true;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (bool first = true;; first = false) {
            // Records read ahead but not yet opened need no wait; a part of a record does.
            if (!(first && SSL_has_pending(m_ssl.get()))) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (!m_socket.WaitReadable(std::max(left, std::chrono::milliseconds(0))))
                    return false;
            }
            // Bytes on the socket need not be data: TLS 1.3 sends its session tickets after the
            // handshake, and an idle connection that has received one is still idle. Open what is
            // there without waiting for more, and count only data, the end and failures.
            std::uint8_t byte = 0;
            std::size_t got = 0;
            ERR_clear_error();
            m_nonBlocking = true;
            const int result = SSL_peek_ex(m_ssl.get(), &byte, 1, &got);
            m_nonBlocking = false;
            if (result == 1 || SSL_get_error(m_ssl.get(), result) != SSL_ERROR_WANT_READ)
                return true;
            ERR_clear_error();
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
        }
    }

    // Keeps the newest session of this host and port for the next connection to it.
    void KeepSession(SSL_SESSION* session) {
        const std::lock_guard<std::mutex> hold(m_context->lock);
        m_context->sessions[m_sessionKey].reset(session);
    }

    static int BioWrite(BIO* bio, const char* data, std::size_t size, std::size_t* written) {
        auto& self = *static_cast<TlsConnection*>(BIO_get_data(bio));
        BIO_clear_retry_flags(bio);
        try {
            self.m_socket.SendAll({reinterpret_cast<const std::uint8_t*>(data), size});
            *written = size;
            return 1;
        } catch (...) {
            self.m_failure = std::current_exception();
            return 0;
        }
    }

    static int BioRead(BIO* bio, char* data, std::size_t size, std::size_t* readBytes) {
        auto& self = *static_cast<TlsConnection*>(BIO_get_data(bio));
        BIO_clear_retry_flags(bio);
        try {
            if (self.m_nonBlocking && !self.m_socket.WaitReadable(std::chrono::milliseconds(0))) {
                BIO_set_retry_read(bio);
                return 0;
            }
            const std::size_t got = self.m_socket.Receive({reinterpret_cast<std::uint8_t*>(data), size});
            if (got == 0) {
                self.m_peerClosed = true;
                return 0;
            }
            *readBytes = got;
            return 1;
        } catch (...) {
            self.m_failure = std::current_exception();
            return 0;
        }
    }

    static long BioControl(BIO* bio, int command, long, void*) {
        const auto& self = *static_cast<const TlsConnection*>(BIO_get_data(bio));
        switch (command) {
            case BIO_CTRL_FLUSH:
                return 1;  // every write has gone out whole
            case BIO_CTRL_EOF:
                return self.m_peerClosed ? 1 : 0;
            default:
                return 0;
        }
    }

private:
    void RaiseEarlierFailure() const {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    // True when a failed read means the end of the stream: the server's close_notify, or a server
    // that closed without one (SSL_OP_IGNORE_UNEXPECTED_EOF lets that read as the end too, as
    // many servers end a body that runs to the close this way).
    bool IsEnd(int result) const {
        const int error = SSL_get_error(m_ssl.get(), result);
        return !m_failure && (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && m_peerClosed));
    }

    [[noreturn]] void ThrowStreamFailure(int result) {
        RaiseEarlierFailure();
        const int error = SSL_get_error(m_ssl.get(), result);
        std::string reason = QueuedReason();
        if (reason.empty())
            reason = error == SSL_ERROR_SYSCALL ? "the connection ended" : "unexpected state";
        // Nothing more can go through this connection.
        m_failure = std::make_exception_ptr(
            Error(Utf8ToUtf16("TLS connection with " + m_host + " failed: " + reason)));
        std::rethrow_exception(m_failure);
    }

    [[noreturn]] void ThrowHandshakeFailure(int result) {
        RaiseEarlierFailure();
        const long verification = SSL_get_verify_result(m_ssl.get());
        const int error = SSL_get_error(m_ssl.get(), result);
        std::string reason = QueuedReason();
        const std::string certificate = "the certificate of " + m_host;
        switch (verification) {
            case X509_V_OK:
                break;
            case X509_V_ERR_CERT_HAS_EXPIRED:
                ThrowText(certificate + " has expired");
            case X509_V_ERR_HOSTNAME_MISMATCH:
            case X509_V_ERR_IP_ADDRESS_MISMATCH:
                ThrowText(certificate + " names another host");
            default:
                ThrowText(certificate + " is not trusted: " + X509_verify_cert_error_string(verification));
        }
        // A close in the middle of the handshake comes back as the end of the stream, or as a
        // failed call with nothing on the error queue.
        if (reason.empty() && m_peerClosed)
            reason = "the server closed the connection";
        else if (reason.empty())
            reason = error == SSL_ERROR_SYSCALL ? "the connection failed" : "no reason given";
        ThrowText("TLS handshake with " + m_host + " failed: " + reason);
    }

    std::shared_ptr<TlsConnectorState> m_context;
    Socket m_socket;
    std::string m_host;
    std::string m_sessionKey;
    std::unique_ptr<SSL, SslFree> m_ssl;
    std::exception_ptr m_failure;  // a failure that ended the connection, raised again on each use
    bool m_nonBlocking = false;    // reads take only what the socket already holds
    bool m_peerClosed = false;
    bool m_ended = false;
    bool m_handshakeDone = false;
    bool m_offerHttp2;
    std::string m_chosenProtocol;
};

int KeepNewSession(SSL* ssl, SSL_SESSION* session) {
    if (!SSL_SESSION_is_resumable(session))
        return 0;
    static_cast<TlsConnection*>(SSL_get_ex_data(ssl, 0))->KeepSession(session);
    return 1;  // the session is ours now
}

// True when one of the folders (separated by ":") holds a certificate under its hashed name
// ("5ad8a5d6.0"), as OpenSSL looks authorities up there.
bool HoldsHashedCertificates(const std::string& folders) {
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        std::error_code error;
        for (std::filesystem::directory_iterator it(folders.substr(start, end - start), error), last;
             !error && it != last; it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (name.size() >= 10 && name[8] == '.' &&
                std::all_of(name.begin(), name.begin() + 8, ::isxdigit))
                return true;
        }
        start = end + 1;
    }
    return false;
}

// True when `file` names a file other than `bundle` (after links).
bool IsAnotherFile(const char* file, const char* bundle) {
    std::error_code error;
    return file != nullptr && !std::filesystem::equivalent(file, bundle, error);
}

// The system's certificate store, as SSL_CTX_set_default_verify_paths finds it, but its hashed
// folder first: OpenSSL looks an authority up there only when a chain asks for it, where the
// one-file bundle beside it (the same authorities on Debian) would be read whole, 140-odd
// certificates, costing every client some 30 ms before its first byte. The bundle is read only
// where no hashed folder holds any certificate, or when SSL_CERT_FILE names another bundle.
void TrustSystemStore(SSL_CTX* context) {
    SSL_CTX_set_default_verify_dir(context);
    const char* folders = std::getenv(X509_get_default_cert_dir_env());
    const char* file = std::getenv(X509_get_default_cert_file_env());
    if (IsAnotherFile(file, X509_get_default_cert_file()) ||
        !HoldsHashedCertificates(folders != nullptr ? folders : X509_get_default_cert_dir())) {
        SSL_CTX_set_default_verify_file(context);
    }
    // A store that cannot be found leaves only the extra authority to vouch for a server.
    ERR_clear_error();
}

// The certificates of the PEM file at `path`; an Error naming it when it holds none.
std::vector<std::unique_ptr<X509, CertificateFree>> ReadAuthorities(const std::string& path) {
    const std::string pem = ReadAuthorityFile(path);
    const std::unique_ptr<BIO, BioFree> source(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    std::vector<std::unique_ptr<X509, CertificateFree>> certificates;
    while (std::unique_ptr<X509, CertificateFree> certificate{
        PEM_read_bio_X509(source.get(), nullptr, nullptr, nullptr)}) {
        certificates.push_back(std::move(certificate));
    }
    ERR_clear_error();  // the end of the file shows as a failure to find another certificate
    if (certificates.empty())
        ThrowText("the certificate authority file " + path + " holds no certificate");
    return certificates;
}

// OpenSSL's settings for every connection of `state`, trusting the system's store and the
// extra authorities.
void SetUpContext(TlsConnectorState& state) {
    std::unique_ptr<SSL_CTX, SslContextFree> ssl(SSL_CTX_new(TLS_client_method()));
    std::unique_ptr<BIO_METHOD, BioMethodFree> socketBio(
        BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "fotomanta socket"));
    if (!ssl || !socketBio)
        ThrowText("TLS cannot be set up: " + QueuedReason());
    BIO_meth_set_write_ex(socketBio.get(), TlsConnection::BioWrite);
    BIO_meth_set_read_ex(socketBio.get(), TlsConnection::BioRead);
    BIO_meth_set_ctrl(socketBio.get(), TlsConnection::BioControl);

    SSL_CTX* context = ssl.get();
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    SSL_CTX_set_read_ahead(context, 1);
    SSL_CTX_set_default_read_buffer_len(context, kReadBufferLength);
    TrustSystemStore(context);
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    for (const auto& certificate : state.extraAuthorities)
        X509_STORE_add_cert(store, certificate.get());  // a certificate given twice is kept once
    ERR_clear_error();
    // Sessions are kept here, one per host and port, not in OpenSSL's own cache.
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(context, KeepNewSession);
    state.extraAuthorities.clear();
    state.socketBio = std::move(socketBio);
    state.ssl = std::move(ssl);
}

}  // namespace

TlsConnector::TlsConnector(const std::string& extraAuthorityFile, Dialer dialer)
    : m_context(std::make_shared<TlsConnectorState>()), m_dialer(std::move(dialer)) {
    if (!extraAuthorityFile.empty())
        m_context->extraAuthorities = ReadAuthorities(extraAuthorityFile);
}

TlsConnector::~TlsConnector() = default;

bool TlsConnector::HasSession(const std::string& host, std::uint16_t port) const {
    const std::lock_guard<std::mutex> hold(m_context->lock);
    return m_context->sessions.count(LowerCase(host) + ":" + std::to_string(port)) != 0;
}

std::unique_ptr<Connection> TlsConnector::Open(const std::string& host, std::uint16_t port) {
    return Connect(host, m_dialer.Connect(host, port), port, false);
}

std::unique_ptr<Connection> TlsConnector::Open(const std::string& host, std::uint16_t port, bool offerHttp2,
                                               const Dialer& dialer) {
    Socket socket = dialer.Connect(host, port);
    // Several requests share these connections: a small write (a request behind a handshake's last
    // flight, an HTTP/2 window update) must not wait for the acknowledgement of the one before.
    socket.SendWithoutDelay();
    return Connect(host, std::move(socket), port, offerHttp2);
}

std::unique_ptr<Connection> TlsConnector::Connect(const std::string& host, Socket socket, std::uint16_t port,
                                                  bool offerHttp2) {
    {
        const std::lock_guard<std::mutex> hold(m_context->lock);
        if (!m_context->ssl)
            SetUpContext(*m_context);
    }
    auto connection = std::make_unique<TlsConnection>(m_context, std::move(socket), host, port, offerHttp2);
    connection->Handshake();
    return connection;
}

}  // namespace fotomanta
