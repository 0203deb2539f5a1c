#include "web/FetchJob.h"

#include <algorithm>

#include "common/AsciiCase.h"
#include "web/AsciiText.h"
#include "web/HostAndPort.h"
#include "web/RequestHead.h"

namespace fotomanta {

KeptConnections::KeptConnections() : held(std::make_unique<Held>()) {}

KeptConnections::~KeptConnections() = default;

namespace fetching {

// The whole address of `address`, as ResolveAgainst takes it back.
std::u16string AddressText(const Address& address) {
    std::u16string text =
        address.scheme + u"://" + address.host + u":" + address.port + address.directory + address.document;
    if (!address.query.empty())
        text += u"?" + address.query;
    return text;
}

bool IsSecure(const Address& address) {
    return EqualsIgnoringAsciiCase(address.scheme, u"https");
}

// The scheme, host and port of an address, as its connections are shared.
std::string OriginOf(const Address& address) {
    const bool secure = IsSecure(address);
    return (secure ? "https://" : "http://") + LowerCase(HostForResolver(address.host)) + ":" +
           std::to_string(PortNumber(address.port, secure));
}

CookieOrigin CookieOriginOf(const Address& address) {
    return {ToRequestAscii(address.host), ToRequestAscii(address.port), ToRequestAscii(address.directory)};
}

void Start(Job& job, const FetchHooks& hooks) {
    if (!job.started && hooks.started)
        hooks.started(job.index);
    job.started = true;
}

void Fail(const Job& job, const std::u16string& failure, const FetchHooks& hooks) {
    ByteBuffer none;
    hooks.ended(job.index, none, failure);
}

// Takes `jobs` off what is asked for ahead: they are fetched now.
void ForgetAsked(Held& held, const std::vector<Job>& jobs) {
    const std::lock_guard<std::mutex> hold(held.askedLock);
    std::erase_if(held.asked, [&](const std::u16string& address) {
        return std::any_of(jobs.begin(), jobs.end(), [&](const Job& job) { return job.address == address; });
    });
}

// The part of the budget for answers that came ahead of their fetch; the HTTP/2 connection's
// windows take the rest.
std::size_t AheadBudget(const ClientSettings& settings) {
    return settings.inFlightBudget / 4;
}

std::size_t ConnectionBudget(const ClientSettings& settings) {
    return settings.inFlightBudget - AheadBudget(settings);
}

}  // namespace fetching
}  // namespace fotomanta
