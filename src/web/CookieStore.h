#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fotomanta {

// Where an answer came from, or where a request goes: the parts of the current address that
// decide which cookies are taken and sent. All US-ASCII, as on the wire.
struct CookieOrigin {
    std::string host;
    std::string port;       // as text, for instance "80"
    std::string directory;  // from the leading "/" up to and including the last "/"
};

// The cookies of one client, kept in memory for the life of the client and never written to disk.
class CookieStore {
public:
    using Clock = std::chrono::system_clock;

    // A cookie as stored, after it was judged acceptable.
    struct Cookie {
        std::string name;
        std::string value;
        std::string domain;  // lower case; a leading "." for a Domain attribute, else the host alone
        std::string path;
        std::vector<std::string> ports;  // empty: any port
        bool secure = false;
        bool version1 = false;                    // from Set-cookie2, judged by RFC 2965
        std::optional<Clock::time_point> expiry;  // none: kept for the life of the store
        std::uint64_t arrival = 0;                // larger for a later answer's, in any store
    };

    // Takes the Set-cookie and Set-cookie2 values of one answer.
    void TakeFromAnswer(const std::vector<std::string>& setCookie, const std::vector<std::string>& setCookie2,
                        const CookieOrigin& origin, Clock::time_point now);

    // Takes every cookie of `other`, in its order, as from its answers, except where this store
    // holds one of the same domain and name from a later answer (`other` holding a copy of an
    // older one).
    void TakeAll(const CookieStore& other);

    // The Cookie header value for a request: "name=value" pairs joined by "; ", empty when none applies.
    std::string CookieList(const CookieOrigin& request, Clock::time_point now);

private:
    // Keeps a cookie of an answer come now.
    void Store(Cookie cookie);
    // Keeps `cookie` in place of the one of its domain and name, unless that one came later.
    void Keep(Cookie cookie);
    // The number of a cookie that arrives now: one count for every store, on every thread.
    static std::uint64_t NextArrival();
    void RemoveExpired(Clock::time_point now);

    std::vector<Cookie> m_cookies;  // in order of first arrival; the order of the cookie list
};

}  // namespace fotomanta
