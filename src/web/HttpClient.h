#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/ByteBuffer.h"
#include "web/Address.h"
#include "web/BodyFraming.h"
#include "web/ClientSettings.h"
#include "web/FetchHooks.h"

namespace fotomanta {

class CancelSignal;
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
    // A client of the same settings as `sharing` (which must be of the gallery mode) and its TLS
    // connector, so that its connections resume the same sessions, with connections and cookies
    // of its own; its waits watch `cancel` (which must outlive it) in place of the settings' signal.
    // For a thread that works beside `sharing`'s.
    HttpClient(const HttpClient& sharing, const CancelSignal* cancel);
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Fetches `address` and returns its body decoded by the response charset.
    std::u16string FetchPageText(const std::u16string& address);
    // Fetches `address` and writes its body into `buffer` from the buffer's position; a body
    // longer than `mostBodyBytes` fails in words, read no further than that.
    void FetchIntoBuffer(const std::u16string& address, ByteBuffer& buffer,
                         std::int64_t mostBodyBytes = kAnyBodyLength);
    // Fetches every one of `addresses` and tells `hooks` of each as it ends: several at once for a
    // client of the gallery mode (over HTTP/2 where the server picks it, else over several
    // connections per host), one after another with FetchIntoBuffer otherwise or with a
    // parallelMax of 1. The hooks are called on this thread.
    void FetchMany(const std::vector<std::u16string>& addresses, const FetchHooks& hooks);
    // Opens ahead, in the background, the connection a coming FetchMany of `address`'s host will
    // take, with `requests` out on it over HTTP/2; nothing for a client that fetches in turn (see
    // fotomanta::ConnectAhead).
    void ConnectAhead(const std::u16string& address, const std::vector<std::u16string>& requests = {});
    // Asks for `addresses` ahead of the FetchMany that will name them, with `cookiesOf`'s cookies;
    // safe from another thread while this one fetches (see fotomanta::FetchAhead).
    void FetchAhead(const std::vector<std::u16string>& addresses, const HttpClient& cookiesOf);
    // True when FetchMany fetches one address after another: a designed client, or a parallelMax of 1.
    bool FetchesInTurn() const;

    // Takes the cookies `other` holds, as if their answers had come to this client last.
    void TakeCookies(const HttpClient& other);

    // The charset named by the last answer that named one; empty before that.
    const std::string& ResponseCharset() const;
    // The address of the last request: after redirects, the one whose answer came last.
    const Address& CurrentAddress() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace fotomanta
