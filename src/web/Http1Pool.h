#pragma once

#include <memory>
#include <vector>

#include "web/FetchJob.h"

namespace fotomanta {

class TlsConnector;

namespace fetching {

// Fetches `jobs` of one host over up to parallelMax (by default 6) HTTP/1.1 connections, each on
// a thread of its own with its own session and a copy of `session`'s cookies, each resuming the
// TLS session of the first; `first`, when given, is an open connection to the host. The hooks are
// called on the caller's thread; the sessions stay in `held` for the next fetch.
void FetchOverHttp1(const ClientSettings& settings, TlsConnector* tls, HttpSession& session, Held& held,
                    std::vector<Job> jobs, std::unique_ptr<Connection> first, const FetchHooks& hooks);

}  // namespace fetching
}  // namespace fotomanta
