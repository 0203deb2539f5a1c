// Feeds the cookie store with Set-cookie and Set-cookie2 values and asks it for cookie lists.
// Input lines: "1<value>" a Set-cookie value, "2<value>" a Set-cookie2 value, "h<host>" the origin
// host, "p<path>" the origin directory, "t<seconds>" time passing; anything else asks for the list.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "web/CookieStore.h"

namespace {

void CheckList(const std::string& list) {
    for (const char c : list) {
        // Whatever the server sent, the list must never carry a line break or other control character;
        // a tab is white space inside a header value and splits nothing.
        FUZZ_CHECK(c == '\t' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fotomanta::CookieOrigin;
    using fotomanta::CookieStore;
    CookieStore store;
    CookieOrigin origin{"img.example.com", "80", "/a/b/"};
    auto now = CookieStore::Clock::time_point{} + std::chrono::hours(24 * 365 * 50);
    std::vector<std::string> setCookie, setCookie2;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const auto end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
        if (line.empty())
            continue;
        const std::string value(line.substr(1));
        switch (line.front()) {
            case '1':
                setCookie.push_back(value);
                break;
            case '2':
                setCookie2.push_back(value);
                break;
            case 'h':
                origin.host = value;
                break;
            case 'p':
                origin.directory = value;
                break;
            case 't':
                now += std::chrono::seconds(value.size() * 1000);
                break;
            default:
                store.TakeFromAnswer(setCookie, setCookie2, origin, now);
                setCookie.clear();
                setCookie2.clear();
                CheckList(store.CookieList(origin, now));
        }
    }
    store.TakeFromAnswer(setCookie, setCookie2, origin, now);
    CheckList(store.CookieList(origin, now));
    return 0;
}
