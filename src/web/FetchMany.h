#pragma once

#include <memory>
#include <string>
#include <vector>

#include "web/ClientSettings.h"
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
// `settings`, each goes through `session` one after another. Otherwise, where an https server picks
// "h2" (offered with settings.offerHttp2) the requests go as streams at once on one connection, up
// to the server's limit and parallelMax (64 at most); elsewhere over up to parallelMax (by default
// 6) kept connections, each resuming the TLS session of the first through `tls`. A request whose
// connection went away (GOAWAY, a close, a failure) before its answer was whole goes once more on a
// new connection. Cookies are those of `session`. The connections of the last host stay in `kept`
// for the next fetch. Raises Cancelled when settings.cancel is raised.
void FetchMany(const ClientSettings* settings, TlsConnector* tls, HttpSession& session, KeptConnections& kept,
               const std::vector<std::u16string>& addresses, const FetchHooks& hooks);

}  // namespace fotomanta
