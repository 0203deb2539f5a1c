// --resolve HOST:PORT:ADDRESS taken apart as curl takes it, and the entries it refuses.
#include <gtest/gtest.h>

#include "cli/ResolveArgument.h"

namespace fotomanta {
namespace {

TEST(ResolveArgumentTest, HostPortAndNumericAddress) {
    struct Case {
        const char* text;
        const char* host;
        std::uint16_t port;
        const char* address;
    };
    const Case cases[] = {
        {"shop.test:443:127.0.0.1", "shop.test", 443, "127.0.0.1"},
        {"Shop.Test:8443:[::1]", "Shop.Test", 8443, "::1"},
        {"[::1]:443:[::1]", "[::1]", 443, "::1"},
        {"img.fotomanta.test:1:10.0.0.7", "img.fotomanta.test", 1, "10.0.0.7"},
        {"a:65535:[2001:db8::1]", "a", 65535, "2001:db8::1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ResolveEntry entry;
        EXPECT_EQ(ParseResolveArgument(c.text, entry), "");
        EXPECT_EQ(entry.host, c.host);
        EXPECT_EQ(entry.port, c.port);
        EXPECT_EQ(entry.address, c.address);
    }
}

TEST(ResolveArgumentTest, MalformedEntriesAreRefusedInWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"shop.test", "--resolve shop.test is not HOST:PORT:ADDRESS"},
        {"shop.test:443", "--resolve shop.test:443 is not HOST:PORT:ADDRESS"},
        {":443:127.0.0.1", "--resolve :443:127.0.0.1 is not HOST:PORT:ADDRESS"},
        {"shop.test::127.0.0.1", "--resolve shop.test::127.0.0.1 is not HOST:PORT:ADDRESS"},
        {"shop.test:44x:127.0.0.1", "--resolve shop.test:44x:127.0.0.1 is not HOST:PORT:ADDRESS"},
        {"shop.test:0:127.0.0.1", "--resolve shop.test:0:127.0.0.1: the port must be from 1 to 65535"},
        {"shop.test:65536:127.0.0.1",
         "--resolve shop.test:65536:127.0.0.1: the port must be from 1 to 65535"},
        {"shop.test:443:", "--resolve shop.test:443: is not HOST:PORT:ADDRESS"},
        {"shop.test:443:[::1", "--resolve shop.test:443:[::1 is not HOST:PORT:ADDRESS"},
        {"shop.test:443:[::1]x", "--resolve shop.test:443:[::1]x is not HOST:PORT:ADDRESS"},
        {"shop.test:443:::1",
         "--resolve shop.test:443:::1: ADDRESS must be a numeric IPv4 address or an IPv6 one in brackets"},
        {"shop.test:443:localhost",
         "--resolve shop.test:443:localhost: ADDRESS must be a numeric IPv4 address or an IPv6 one in "
         "brackets"},
        {"shop.test:443:[127.0.0.1]",
         "--resolve shop.test:443:[127.0.0.1]: ADDRESS must be a numeric IPv4 address or an IPv6 one in "
         "brackets"},
        {"shop.test:443:127.0.0.1,127.0.0.2",
         "--resolve shop.test:443:127.0.0.1,127.0.0.2: ADDRESS must be a numeric IPv4 address or an IPv6 one "
         "in "
         "brackets"},
    };
    for (const auto& [text, mistake] : cases) {
        SCOPED_TRACE(text);
        ResolveEntry entry;
        EXPECT_EQ(ParseResolveArgument(text, entry), mistake);
    }
}

}  // namespace
}  // namespace fotomanta
