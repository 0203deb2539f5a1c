#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/ByteBuffer.h"
#include "web/Address.h"
#include "web/AnswerHead.h"
#include "web/AnswerReader.h"
#include "web/BodyFraming.h"
#include "web/Connector.h"
#include "web/CookieStore.h"

namespace fotomanta {

// What the HTTP client keeps from one operation to the next (current address, at most one open
// connection, the last answer, cookies, response charset) and the GET operation itself, over
// any Connector. Whether the bytes of https are encrypted is the business of its second
// connector; without one, an https address fails.
class HttpSession {
public:
    // A session for http through `connector` and, when `secureConnector` is given, for https
    // through it; `userAgent` replaces the designed User-Agent when it is not empty.
    explicit HttpSession(std::unique_ptr<Connector> connector,
                         std::unique_ptr<Connector> secureConnector = nullptr, std::string userAgent = {});
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // GETs `address`, following redirects, and writes the final body into `destination` from
    // its position on. Raises fotomanta::Error when the final answer is no success, and when its
    // body is longer than `mostBodyBytes` (see ReadBody), which leaves the rest unread and closes
    // the connection.
    void Fetch(const std::u16string& address, ByteBuffer& destination,
               std::int64_t mostBodyBytes = kAnyBodyLength);

    // The charset of the last answer whose Content-Type named one; empty before that.
    const std::string& ResponseCharset() const { return m_charset; }
    // The address of the last request.
    const Address& CurrentAddress() const { return m_current; }
    // The status line and header of the last answer read.
    const AnswerHead& LastAnswer() const { return m_lastAnswer; }

private:
    struct OpenConnection;

    void UseConnectionFor(const Address& address, bool secure);
    void OpenConnectionTo(const std::string& host, std::uint16_t port, bool secure);
    void CloseConnection();
    AnswerHead Exchange(const Address& target, bool secure, std::string_view requestHead);
    AnswerHead SendAndReadAnswer(std::string_view requestHead);
    AnswerHead ReadAnswer();
    CookieOrigin OriginOf(const Address& address) const;
    bool DropBodyBegunWithin(const BodyFraming& framing, std::chrono::milliseconds wait);

    std::unique_ptr<Connector> m_connector;
    std::unique_ptr<Connector> m_secureConnector;  // null: https is refused
    std::string m_userAgent;
    std::unique_ptr<OpenConnection> m_connection;
    bool m_keepAlive = false;  // the last answer was read whole and allows the connection to stay
    Address m_current;
    AnswerHead m_lastAnswer;
    std::string m_charset;
    CookieStore m_cookies;
};

}  // namespace fotomanta
