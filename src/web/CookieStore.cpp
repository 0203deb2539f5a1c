#include "web/CookieStore.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "web/AsciiText.h"
#include "web/HttpDate.h"

namespace fotomanta {
namespace {

std::string_view Unquote(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

// RFC 2616 section 2.2: a token is any CHAR but controls and separators.
bool IsTokenChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F)
        return false;
    return std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

// RFC 6265bis section 5.6: a cookie whose name or value holds a control character other than
// HTAB is ignored, so that no answer can put a line break into the Cookie line of later requests.
bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7F;
    });
}

// Whether a new cookie begins behind the comma at `comma`: a token followed by "=". The comma in
// an Expires date ("Sun, 06 Nov 1994 ...") is followed by a number and a space, so it does not split.
bool StartsCookie(std::string_view value, std::size_t comma) {
    std::size_t i = comma + 1;
    while (i < value.size() && IsBlank(value[i]))
        ++i;
    const std::size_t start = i;
    while (i < value.size() && IsTokenChar(value[i]))
        ++i;
    if (i == start)
        return false;
    while (i < value.size() && IsBlank(value[i]))
        ++i;
    return i < value.size() && value[i] == '=';
}

// One header value may carry several cookies separated by commas (RFC 2109 4.2.2, RFC 2965 3.2.2).
std::vector<std::string_view> SplitCookies(std::string_view value) {
    std::vector<std::string_view> cookies;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '"')
            quoted = !quoted;
        if (!quoted && value[i] == ',' && StartsCookie(value, i)) {
            cookies.push_back(value.substr(start, i - start));
            start = i + 1;
        }
    }
    cookies.push_back(value.substr(start));
    return cookies;
}

// A cookie as written in the header, before it is judged.
struct ParsedCookie {
    std::string name;
    std::string value;
    std::optional<std::string> domain, path, maxAge, expires, version, port;
    bool secure = false;
};

std::optional<ParsedCookie> ParseCookie(std::string_view text) {
    std::vector<std::string_view> items;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == '"')
            quoted = !quoted;
        if (i == text.size() || (!quoted && text[i] == ';')) {
            items.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    const std::size_t equals = items.front().find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    ParsedCookie cookie;
    cookie.name = std::string(TrimBlanks(items.front().substr(0, equals)));
    cookie.value = std::string(TrimBlanks(items.front().substr(equals + 1)));
    if (cookie.name.empty())
        return std::nullopt;

    for (std::size_t i = 1; i < items.size(); ++i) {
        const std::size_t eq = items[i].find('=');
        const std::string name = LowerCase(TrimBlanks(items[i].substr(0, eq)));
        std::optional<std::string> value;
        if (eq != std::string_view::npos)
            value = std::string(Unquote(TrimBlanks(items[i].substr(eq + 1))));
        // RFC 2965 3.2.2: only the first appearance of an attribute counts.
        auto take = [&](std::optional<std::string>& slot) {
            if (!slot)
                slot = value.value_or(std::string());
        };
        if (name == "domain")
            take(cookie.domain);
        else if (name == "path")
            take(cookie.path);
        else if (name == "max-age")
            take(cookie.maxAge);
        else if (name == "expires")
            take(cookie.expires);
        else if (name == "version")
            take(cookie.version);
        else if (name == "port")
            take(cookie.port);
        else if (name == "secure")
            cookie.secure = true;
    }
    return cookie;
}

bool IsIpLiteral(std::string_view host) {
    if (!host.empty() && host.front() == '[')
        return true;
    return !host.empty() &&
           std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// RFC 2965 3.1: a host name without a dot is taken as "name.local".
std::string EffectiveHost(std::string_view host) {
    std::string lower = LowerCase(host);
    if (!IsIpLiteral(lower) && lower.find('.') == std::string::npos)
        lower += ".local";
    return lower;
}

// A Domain value holds an embedded dot when a dot stands after its first and before its last character.
bool HasEmbeddedDot(std::string_view domain) {
    if (domain.size() < 3)
        return false;
    return domain.substr(1, domain.size() - 2).find('.') != std::string_view::npos;
}

// RFC 2109 4.3.2 and RFC 2965 3.3.2: the host must end with the ".domain" (an IP address only
// ever matches itself, so never a Domain), and the part in front of it must hold no dot.
bool DomainAcceptable(std::string_view host, std::string_view domain) {
    if (IsIpLiteral(host) || host.size() <= domain.size())
        return false;
    if (host.substr(host.size() - domain.size()) != domain)
        return false;
    return host.substr(0, host.size() - domain.size()).find('.') == std::string_view::npos;
}

// The entries of a Port list, without their blanks; empty entries included.
std::vector<std::string_view> PortEntries(std::string_view list) {
    std::vector<std::string_view> entries;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string_view::npos)
            comma = list.size();
        entries.push_back(TrimBlanks(list.substr(start, comma - start)));
        start = comma + 1;
    }
    return entries;
}

std::optional<std::int64_t> ReadSeconds(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t seconds = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // About a hundred years is as far as any cookie needs to live; more would overflow the clock.
        seconds = std::min<std::int64_t>(seconds * 10 + (c - '0'), 3'200'000'000);
    }
    return negative ? -seconds : seconds;
}

// Every cookie that the values of one header carry, in order; a piece that names none drops out.
std::vector<ParsedCookie> ParseCookies(const std::vector<std::string>& values) {
    std::vector<ParsedCookie> cookies;
    for (const std::string& value : values) {
        for (std::string_view text : SplitCookies(value)) {
            if (auto cookie = ParseCookie(text))
                cookies.push_back(std::move(*cookie));
        }
    }
    return cookies;
}

// The domain that a cookie is stored for; none when its Domain attribute is refused.
std::optional<std::string> JudgedDomain(const ParsedCookie& parsed, bool version1, std::string_view host) {
    std::string judgedHost = version1 ? EffectiveHost(host) : LowerCase(host);
    if (!parsed.domain)
        return judgedHost;
    std::string domain = LowerCase(*parsed.domain);
    // RFC 2965 3.2.2: the user agent supplies a missing leading dot.
    if (version1 && (domain.empty() || domain.front() != '.'))
        domain.insert(domain.begin(), '.');
    if (domain.empty() || domain.front() != '.')
        return std::nullopt;  // RFC 2109 4.3.2
    if (!HasEmbeddedDot(domain) && !(version1 && domain == ".local"))
        return std::nullopt;
    if (!DomainAcceptable(judgedHost, domain))
        return std::nullopt;
    return domain;
}

// The path that a cookie is stored for, "/" without one; none when the answer's directory does not
// lie under it.
std::optional<std::string> JudgedPath(const ParsedCookie& parsed, std::string_view directory) {
    if (!parsed.path || parsed.path->empty())
        return std::string(1, '/');  // (assigning a literal trips a false -Wrestrict in GCC 12)
    if (!directory.starts_with(*parsed.path))
        return std::nullopt;
    return *parsed.path;
}

// RFC 2965 3.3.2: the ports that a Set-cookie2 cookie is stored for (empty: any), the answer's own
// for an empty Port attribute; none when a Port list leaves the answer's port out.
std::optional<std::vector<std::string>> JudgedPorts(const ParsedCookie& parsed, bool version1,
                                                    const std::string& port) {
    if (!version1 || !parsed.port)
        return std::vector<std::string>{};
    if (parsed.port->empty())
        return std::vector<std::string>{port};
    const std::vector<std::string_view> entries = PortEntries(*parsed.port);
    if (std::find(entries.begin(), entries.end(), port) == entries.end())
        return std::nullopt;
    std::vector<std::string> ports;
    for (const std::string_view entry : entries) {
        if (!entry.empty())
            ports.emplace_back(entry);
    }
    return ports;
}

// When the cookie ends: by Expires, else by Max-Age counted from `now`; none for the life of the store.
std::optional<CookieStore::Clock::time_point> ExpiryOf(const ParsedCookie& parsed,
                                                       CookieStore::Clock::time_point now) {
    if (parsed.expires) {
        // An Expires that cannot be read ends the cookie: it replaces and so removes any stored one.
        return ParseHttpDate(*parsed.expires).value_or(CookieStore::Clock::time_point::min());
    }
    if (parsed.maxAge) {
        if (const auto seconds = ReadSeconds(*parsed.maxAge))
            return *seconds <= 0 ? now : now + std::chrono::seconds(*seconds);
    }
    return std::nullopt;
}

// The cookie to store for `parsed` (from Set-cookie2 when `version1`), judged against the answer's
// origin; none when it is refused.
std::optional<CookieStore::Cookie> Judge(ParsedCookie parsed, bool version1, const CookieOrigin& origin,
                                         CookieStore::Clock::time_point now) {
    if (HasControlCharacter(parsed.name) || HasControlCharacter(parsed.value))
        return std::nullopt;
    if (version1 && !parsed.version)
        return std::nullopt;
    auto domain = JudgedDomain(parsed, version1, origin.host);
    if (!domain)
        return std::nullopt;
    auto path = JudgedPath(parsed, origin.directory);
    if (!path)
        return std::nullopt;
    auto ports = JudgedPorts(parsed, version1, origin.port);
    if (!ports)
        return std::nullopt;
    CookieStore::Cookie cookie;
    cookie.name = std::move(parsed.name);
    cookie.value = std::move(parsed.value);
    cookie.domain = std::move(*domain);
    cookie.path = std::move(*path);
    cookie.ports = std::move(*ports);
    cookie.secure = parsed.secure;
    cookie.version1 = version1;
    cookie.expiry = ExpiryOf(parsed, now);
    return cookie;
}

}  // namespace

void CookieStore::TakeFromAnswer(const std::vector<std::string>& setCookie,
                                 const std::vector<std::string>& setCookie2, const CookieOrigin& origin,
                                 Clock::time_point now) {
    std::vector<ParsedCookie> version0 = ParseCookies(setCookie);
    const std::vector<ParsedCookie> version1 = ParseCookies(setCookie2);
    // RFC 2965 9.1: a Set-Cookie2 cookie overrides a Set-Cookie cookie of the same name.
    std::erase_if(version0, [&](const ParsedCookie& old) {
        return std::any_of(version1.begin(), version1.end(),
                           [&](const ParsedCookie& newer) { return newer.name == old.name; });
    });
    for (ParsedCookie& parsed : version0) {
        if (auto cookie = Judge(std::move(parsed), false, origin, now))
            Store(std::move(*cookie));
    }
    for (const ParsedCookie& parsed : version1) {
        if (auto cookie = Judge(parsed, true, origin, now))
            Store(std::move(*cookie));
    }
}

std::uint64_t CookieStore::NextArrival() {
    // Stores on other threads count from the same clock, so that a copy handed over stays older.
    static std::atomic<std::uint64_t> arrivals{0};
    return ++arrivals;
}

void CookieStore::Store(Cookie cookie) {
    cookie.arrival = NextArrival();
    Keep(std::move(cookie));
}

void CookieStore::Keep(Cookie cookie) {
    for (Cookie& stored : m_cookies) {
        if (stored.domain == cookie.domain && stored.name == cookie.name) {
            if (stored.arrival < cookie.arrival)
                stored = std::move(cookie);
            return;
        }
    }
    m_cookies.push_back(std::move(cookie));
}

void CookieStore::TakeAll(const CookieStore& other) {
    if (&other == this)
        return;
    for (const Cookie& cookie : other.m_cookies)
        Keep(cookie);
}

void CookieStore::RemoveExpired(Clock::time_point now) {
    std::erase_if(m_cookies, [&](const Cookie& cookie) { return cookie.expiry && *cookie.expiry <= now; });
}

std::string CookieStore::CookieList(const CookieOrigin& request, Clock::time_point now) {
    RemoveExpired(now);
    std::string list;
    for (const Cookie& cookie : m_cookies) {
        if (cookie.secure || cookie.value.empty())
            continue;
        const std::string host = cookie.version1 ? EffectiveHost(request.host) : LowerCase(request.host);
        if (cookie.domain.front() == '.') {
            if (host.size() <= cookie.domain.size() || !host.ends_with(cookie.domain))
                continue;
        } else if (host != cookie.domain) {
            continue;
        }
        if (!request.directory.starts_with(cookie.path))
            continue;
        if (!cookie.ports.empty() &&
            std::find(cookie.ports.begin(), cookie.ports.end(), request.port) == cookie.ports.end()) {
            continue;
        }
        if (!list.empty())
            list += "; ";
        list += cookie.name;
        list += '=';
        list += cookie.value;
    }
    return list;
}

}  // namespace fotomanta
