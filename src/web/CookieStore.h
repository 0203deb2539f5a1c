#pragma once

#include <chrono>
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

    // Takes the Set-cookie and Set-cookie2 values of one answer.
    void TakeFromAnswer(const std::vector<std::string>& setCookie, const std::vector<std::string>& setCookie2,
                        const CookieOrigin& origin, Clock::time_point now);

    // The Cookie header value for a request: "name=value" pairs joined by "; ", empty when none applies.
    std::string CookieList(const CookieOrigin& request, Clock::time_point now);
};

}  // namespace fotomanta
