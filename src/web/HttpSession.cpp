#include "web/HttpSession.h"

#include <charconv>

#include "common/Failure.h"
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

std::uint16_t PortNumber(const std::u16string& portText) {
    const std::string text = ToRequestAscii(portText);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 65535)
        return 80;
    return static_cast<std::uint16_t>(value);
}

std::u16string AsciiToUtf16(std::string_view text) {
    return {text.begin(), text.end()};
}

bool IsRedirect(const AnswerHead& head) {
    const int code = head.statusCode;
    if (code >= 300 && code <= 399 && code != 304)
        return true;
    // A Location makes any answer but 201 Created a redirect, even a 200 or a 404.
    return !TrimBlanks(head.Value("Location")).empty() && code != 201;
}

}  // namespace

struct HttpSession::OpenConnection {
    explicit OpenConnection(std::unique_ptr<Connection> opened, std::string forHost, std::uint16_t forPort)
        : connection(std::move(opened)), reader(*connection), host(std::move(forHost)), port(forPort) {}

    std::unique_ptr<Connection> connection;
    AnswerReader reader;
    std::string host;
    std::uint16_t port;
};

HttpSession::HttpSession(std::unique_ptr<Connector> connector) : m_connector(std::move(connector)) {}

HttpSession::~HttpSession() = default;

void HttpSession::CloseConnection() {
    m_connection.reset();
    m_keepAlive = false;
}

void HttpSession::UseConnectionFor(const Address& address) {
    const std::string host = HostForResolver(address.host);
    const std::uint16_t port = PortNumber(address.port);
    if (m_connection && m_keepAlive && EqualsIgnoringCase(m_connection->host, host) &&
        m_connection->port == port) {
        // Anything waiting on an idle connection is the server's close (or stray bytes that
        // would be taken for the next answer): either way it cannot carry another request.
        auto& reader = m_connection->reader;
        if (!reader.EndOfStream() && !reader.HasBufferedBytes() &&
            !m_connection->connection->WaitReadable(std::chrono::milliseconds(0))) {
            return;
        }
    }
    CloseConnection();
    auto opened = m_connector->Open(host, port);
    m_connection = std::make_unique<OpenConnection>(std::move(opened), host, port);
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

void HttpSession::Fetch(const std::u16string& address, ByteBuffer& destination) {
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
        if (EqualsIgnoringCase(target.scheme, u"https"))
            throw Error(u"IOHandler value is not valid");

        UseConnectionFor(target);
        // Until this exchange has been read whole, the connection is in no state to be reused.
        m_keepAlive = false;
        const std::string head =
            BuildRequestHead(target, m_cookies.CookieList(OriginOf(target), CookieStore::Clock::now()));
        m_connection->connection->Send({reinterpret_cast<const std::uint8_t*>(head.data()), head.size()});

        const AnswerHead answer = ReadAnswer();
        const BodyFraming framing = FramingOf(answer);
        auto& reader = m_connection->reader;
        const bool answerAllowsKeepAlive = answer.AllowsKeepAlive();
        bool bodyRead = true;

        if (IsRedirect(answer)) {
            ++redirects;
            bodyRead = DropBodyBegunWithin(framing, kRedirectBodyWait);
            m_keepAlive = bodyRead && answerAllowsKeepAlive && !reader.EndOfStream();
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
            ReadBody(reader, framing, &destination);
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
