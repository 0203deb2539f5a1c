#pragma once

#include <memory>
#include <string>

#include "common/ByteBuffer.h"
#include "web/Address.h"
#include "web/BodyFraming.h"
#include "web/ClientSettings.h"

namespace fotomanta {

class Connector;

// The program's one HTTP/1.1 client: plain TCP, blocking GET requests, redirects followed,
// cookies kept. Its current address, open connection, cookies and response charset carry over
// from one call to the next. Every failure is raised as fotomanta::Error.
class HttpClient {
public:
    // A client over TCP sockets.
    HttpClient();
    // A client whose connections `connector` opens: sockets, or scripted bytes in tests.
    explicit HttpClient(std::unique_ptr<Connector> connector);
    // A client of the gallery mode over sockets, with TLS for https when `settings` allow it;
    // raises fotomanta::Error when the extra authority cannot serve or a resolve entry's address
    // is not numeric.
    explicit HttpClient(const ClientSettings& settings);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Fetches `address` and returns its body decoded by the response charset.
    std::u16string FetchPageText(const std::u16string& address);
    // Fetches `address` and writes its body into `buffer` from the buffer's position; a body
    // longer than `mostBodyBytes` fails in words, read no further than that.
    void FetchIntoBuffer(const std::u16string& address, ByteBuffer& buffer,
                         std::int64_t mostBodyBytes = kAnyBodyLength);

    // The charset named by the last answer that named one; empty before that.
    const std::string& ResponseCharset() const;
    // The address of the last request: after redirects, the one whose answer came last.
    const Address& CurrentAddress() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace fotomanta
