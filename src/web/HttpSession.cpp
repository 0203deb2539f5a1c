#include "web/HttpSession.h"

#include <charconv>

#include "common/AsciiCase.h"
#include "common/Error.h"
#include "platform/SocketFailure.h"
#include "web/PageTextDecoding.h"
#include "web/RequestHead.h"

namespace fotomanta {
namespace {

// The fifteenth redirect answer ends the operation: fourteen are followed.
constexpr int kRedirectLimit = 15;
// How long a redirect answer's body, and a 204 answer's body, may take to begin.
constexpr std::chrono::milliseconds kRedirectBodyWait{5000};
constexpr std::chrono::milliseconds kNoContentBodyWait{100};

std::string HostForResolver(const std::u16string& host) {
    std::string name = ToRequestAscii(host);
    // The brackets of an IPv6 literal belong to the address syntax, not to the address.
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    return name;
}

std::uint16_t PortNumber(const std::u16string& portText, bool secure) {
    const std::string text = ToRequestAscii(portText);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 65535)
        return secure ? 443 : 80;
    return static_cast<std::uint16_t>(value);
}

std::u16string AsciiToUtf16(std::string_view text) {
    return {text.begin(), text.end()};
}

// A reset by the peer, and a send into a connection that the peer has left (EPIPE), both come up
// as 10054.
bool IsConnectionReset(const Error& failure) {
    const auto* socketFailure = dynamic_cast<const SocketFailure*>(&failure);
    return socketFailure != nullptr && socketFailure->Code() == kConnectionReset;
}

bool IsRedirect(const AnswerHead& head) {
    // Without a Location there is nowhere to go: even a 3xx is then the final answer.
    if (TrimBlanks(head.Value("Location")).empty())
        return false;
    // A Location makes any answer but 201 Created a redirect, even a 200 or a 404.
    return head.statusCode != 201;
}

}  // namespace

// The open connection and its reader. The reader takes the answer bytes through here, so the
// connection knows whether anything has come back since its last request went out.
struct HttpSession::OpenConnection : ByteSource {
    OpenConnection(std::unique_ptr<Connection> opened, std::string forHost, std::uint16_t forPort,
                   bool isSecure)
        : connection(std::move(opened)),
          reader(*this),
          host(std::move(forHost)),
          port(forPort),
          secure(isSecure) {}

    void Send(std::string_view requestHead) {
        ++requests;
        answerBytes = 0;
        connection->Send({reinterpret_cast<const std::uint8_t*>(requestHead.data()), requestHead.size()});
    }
    std::size_t Read(std::span<std::uint8_t> room) override {
        const std::size_t got = connection->Read(room);
        answerBytes += got;
        return got;
    }
    bool WaitReadable(std::chrono::milliseconds timeout) override {
        return connection->WaitReadable(timeout);
    }

    // True when `failure` is this kept connection ending (closed or reset by the server, or a send
    // into it failing) after an earlier answer and before a byte of the new answer came back.
    bool EndedBeforeAnswer(const Error& failure) const {
        return requests > 1 && answerBytes == 0 && (reader.EndOfStream() || IsConnectionReset(failure));
    }

    std::unique_ptr<Connection> connection;
    AnswerReader reader;
    std::string host;
    std::uint16_t port;
    bool secure;                    // opened by the secure connector
    int requests = 0;               // requests sent on this connection
    std::uint64_t answerBytes = 0;  // bytes that came in since the last request went out
};

HttpSession::HttpSession(std::unique_ptr<Connector> connector, std::unique_ptr<Connector> secureConnector,
                         std::string userAgent)
    : m_connector(std::move(connector)),
      m_secureConnector(std::move(secureConnector)),
      m_userAgent(std::move(userAgent)) {}

HttpSession::~HttpSession() = default;

void HttpSession::CloseConnection() {
    m_connection.reset();
    m_keepAlive = false;
}

void HttpSession::UseConnectionFor(const Address& address, bool secure) {
    const std::string host = HostForResolver(address.host);
    const std::uint16_t port = PortNumber(address.port, secure);
    if (m_connection && m_keepAlive && EqualsIgnoringAsciiCase(m_connection->host, host) &&
        m_connection->port == port && m_connection->secure == secure) {
        // Anything waiting on an idle connection is the server's close (or stray bytes that
        // would be taken for the next answer): either way it cannot carry another request.
        auto& reader = m_connection->reader;
        if (!reader.EndOfStream() && !reader.HasBufferedBytes() &&
            !m_connection->connection->WaitReadable(std::chrono::milliseconds(0))) {
            return;
        }
    }
    OpenConnectionTo(host, port, secure);
}

void HttpSession::OpenConnectionTo(const std::string& host, std::uint16_t port, bool secure) {
    CloseConnection();
    auto opened = (secure ? m_secureConnector : m_connector)->Open(host, port);
    m_connection = std::make_unique<OpenConnection>(std::move(opened), host, port, secure);
}

AnswerHead HttpSession::SendAndReadAnswer(std::string_view requestHead) {
    // Until this exchange has been read whole, the connection is in no state to be reused.
    m_keepAlive = false;
    m_connection->Send(requestHead);
    return ReadAnswer();
}

AnswerHead HttpSession::Exchange(const Address& target, bool secure, std::string_view requestHead) {
    UseConnectionFor(target, secure);
    try {
        return SendAndReadAnswer(requestHead);
    } catch (const Error& failure) {
        if (!m_connection->EndedBeforeAnswer(failure))
            throw;
    }
    // RFC 7230, section 6.3.1: a server may close an idle kept connection at any time, and its close
    // can cross our request on the way. A GET is idempotent, so when nothing of its answer has come
    // it goes once more, on a fresh connection; a second failure stands.
    const std::string host = m_connection->host;
    OpenConnectionTo(host, m_connection->port, secure);
    return SendAndReadAnswer(requestHead);
}

CookieOrigin HttpSession::OriginOf(const Address& address) const {
    return {ToRequestAscii(address.host), ToRequestAscii(address.port), ToRequestAscii(address.directory)};
}

AnswerHead HttpSession::ReadAnswer() {
    auto& reader = m_connection->reader;
    for (;;) {
        m_lastAnswer = reader.ReadHead();
        // Cookies and charset count from every answer: interim, redirect and error answers too.
        m_cookies.TakeFromAnswer(m_lastAnswer.Values("Set-Cookie"), m_lastAnswer.Values("Set-Cookie2"),
                                 OriginOf(m_current), CookieStore::Clock::now());
        if (auto charset = CharsetParameter(m_lastAnswer.Value("Content-Type")); !charset.empty()) {
            m_charset = std::move(charset);
        }
        if (m_lastAnswer.statusCode != 100)
            return m_lastAnswer;
    }
}

bool HttpSession::DropBodyBegunWithin(const BodyFraming& framing, std::chrono::milliseconds wait) {
    if (framing.kind == BodyFraming::Kind::None)
        return true;
    if (!m_connection->reader.WaitForData(wait))
        return false;
    ReadBody(m_connection->reader, framing, nullptr);
    return true;
}

void HttpSession::Fetch(const std::u16string& address, ByteBuffer& destination, std::int64_t mostBodyBytes) {
    const std::int32_t entryPosition = destination.Position();
    // However the operation ends, the connection stays only when the last answer allows it.
    struct CloseUnlessKept {
        HttpSession& session;
        ~CloseUnlessKept() {
            if (!session.m_keepAlive)
                session.CloseConnection();
        }
    } closeUnlessKept{*this};

    std::u16string next = address;
    for (int redirects = 0;;) {
        const Address target = ResolveAgainst(next, m_current);
        m_current = target;
        const bool secure = EqualsIgnoringAsciiCase(target.scheme, u"https");
        if (secure && !m_secureConnector)
            throw Error(u"IOHandler value is not valid");

        const std::string head = BuildRequestHead(
            target, m_cookies.CookieList(OriginOf(target), CookieStore::Clock::now()), m_userAgent);
        const AnswerHead answer = Exchange(target, secure, head);
        const BodyFraming framing = FramingOf(answer);
        auto& reader = m_connection->reader;
        const bool answerAllowsKeepAlive = answer.AllowsKeepAlive();
        bool bodyRead = true;

        if (IsRedirect(answer)) {
            ++redirects;
            bodyRead = DropBodyBegunWithin(framing, kRedirectBodyWait);
            m_keepAlive = bodyRead && answerAllowsKeepAlive && !reader.EndOfStream();
            // At the limit the chain ends as a success without content, not as a failure: the
            // caller gets no body, and the last redirect that was followed has already reset the
            // destination to its entry position and size, so nothing of any redirect body remains.
            // A page that redirects for ever thus yields an empty page or an empty picture file.
            if (redirects >= kRedirectLimit)
                return;
            destination.SetPosition(entryPosition);
            destination.SetSize(entryPosition);
            next = AsciiToUtf16(TrimBlanks(answer.Value("Location")));
            continue;
        }
        const int code = answer.statusCode;
        if (code == 204) {
            // RFC 7230, section 3.3.3: a 204 has no body, but some servers send one anyway.
            bodyRead = DropBodyBegunWithin(framing, kNoContentBodyWait) ||
                       framing.kind == BodyFraming::Kind::UntilClose;
        } else if (code >= 200 && code <= 299) {
            ReadBody(reader, framing, &destination, mostBodyBytes);
        } else {
            ReadBody(reader, framing, nullptr);
        }
        m_keepAlive = bodyRead && answerAllowsKeepAlive && !reader.EndOfStream();
        if (code >= 200 && code <= 299)
            return;
        throw Error(AsciiToUtf16(answer.statusLine));
    }
}

}  // namespace fotomanta
