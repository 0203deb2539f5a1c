#include "web/Dialer.h"

#include <algorithm>

#include "common/AsciiCase.h"
#include "common/Error.h"
#include "common/Utf.h"
#include "web/AsciiText.h"

namespace fotomanta {
namespace {

// An IPv6 literal as addresses write it, in brackets, is taken as well as one without.
std::string WithoutBrackets(const std::string& text) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        return text.substr(1, text.size() - 2);
    return text;
}

}  // namespace

Dialer::Dialer(const ClientSettings& settings) : m_cancel(settings.cancel), m_lookup(settings.lookup) {
    for (const ResolveEntry& entry : settings.resolve) {
        const std::string host = WithoutBrackets(entry.host);
        auto addresses = NumericHostAddresses(WithoutBrackets(entry.address), entry.port);
        if (!addresses) {
            throw Error(Utf8ToUtf16("the address " + entry.address + " given for " + entry.host + ":" +
                                    std::to_string(entry.port) + " is not a numeric IPv4 or IPv6 address"));
        }
        // As with curl, a later entry for the same host and port takes the place of an earlier one.
        std::erase_if(m_fixed, [&](const FixedAddress& fixed) {
            return fixed.port == entry.port && EqualsIgnoringAsciiCase(fixed.host, host);
        });
        m_fixed.push_back({host, entry.port, std::move(*addresses)});
    }
}

Socket Dialer::Connect(const std::string& host, std::uint16_t port) const {
    const auto fixed = std::find_if(m_fixed.begin(), m_fixed.end(), [&](const FixedAddress& entry) {
        return entry.port == port && EqualsIgnoringAsciiCase(entry.host, host);
    });
    if (fixed != m_fixed.end())
        return Socket::ConnectToFirst(fixed->addresses, m_cancel);
    return Socket::Connect(host, port, m_cancel, m_lookup);
}

}  // namespace fotomanta
