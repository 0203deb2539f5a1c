#pragma once

#include <memory>
#include <string>
#include <vector>

#include "web/ClientSettings.h"
#include "web/CookieStore.h"
#include "web/FetchHooks.h"
#include "web/HttpSession.h"

namespace fotomanta {

class TlsConnector;

// The connections a fetch of many leaves for the next one, to the host it fetched from last: its
// HTTP/2 connection, or its HTTP/1.1 sessions, so that the next item's pictures need no new
// connection. Used by one thread at a time.
class KeptConnections {
public:
    KeptConnections();
    ~KeptConnections();
    KeptConnections(const KeptConnections&) = delete;
    KeptConnections& operator=(const KeptConnections&) = delete;

    struct Held;
    std::unique_ptr<Held> held;
};

// Fetches every one of `addresses` and tells `hooks` of each as it ends, in whatever order they
// end, host by host in the order the hosts first appear. With settings.parallelMax 1, or without
// `settings`, each goes through `session` one after another, as one address alone does unless it
// was asked for ahead. Otherwise, where an https server picks
// "h2" (offered with settings.offerHttp2) the requests go as streams at once on one connection, up
// to the server's limit and parallelMax (64 at most); elsewhere over up to parallelMax (by default
// 6) kept connections, each resuming the TLS session of the first through `tls`. A request whose
// connection went away (GOAWAY, a close, a failure) before its answer was whole goes once more on a
// new connection. Cookies are those of `session`. The connections of the last host stay in `kept`
// for the next fetch. Raises Cancelled when settings.cancel is raised.
void FetchMany(const ClientSettings* settings, TlsConnector* tls, HttpSession& session, KeptConnections& kept,
               const std::vector<std::u16string>& addresses, const FetchHooks& hooks);

// Opens, on a thread of its own, the connection that a FetchMany of `address`'s host will take,
// so that it is ready by the time the fetch comes (an item's pictures, while its description is
// fetched). Where the server picks HTTP/2, `requests` of that host go out on it at once, as if
// asked for with FetchAhead. Nothing for http, for a client that fetches in turn, or where `kept`
// holds that host's connections or one being opened already. A failure is left for the fetch to
// meet.
void ConnectAhead(const ClientSettings* settings, TlsConnector* tls, HttpSession& session,
                  KeptConnections& kept, const std::u16string& address,
                  const std::vector<std::u16string>& requests);

// Asks for `addresses` ahead of the FetchMany through `kept` that will name them (the next item's
// pictures, while this one's arrive); safe from any thread. A fetch over HTTP/2 sends them in the
// room its own requests leave, on its connection's host only, and keeps what comes whole, within a
// quarter of the budget, for the fetch that names them, which takes the requests still out as its
// own. A request ahead that fails, or of another host, is made again by that fetch in its turn.
// `cookies` (those of the client that read the next item) join the fetch's before they go.
void FetchAhead(KeptConnections& kept, const std::vector<std::u16string>& addresses,
                const CookieStore& cookies);

}  // namespace fotomanta
