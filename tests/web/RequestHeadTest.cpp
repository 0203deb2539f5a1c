#include "web/RequestHead.h"

#include <gtest/gtest.h>

#include "common/Utf.h"

namespace fotomanta {
namespace {

TEST(RequestHeadTest, AddressTextGoesOutAsUsAscii) {
    struct Case {
        std::u16string text;
        std::string wire;
    };
    const Case cases[] = {
        {u"/plain/a.jpg", "/plain/a.jpg"},
        {u"/图片/1.jpg", "/?\?/1.jpg"},
        {u"/é", "/?"},
        {u"/\U0001F600", "/?"},                  // one character, two code units
        {std::u16string(u"/a\xD800z"), "/a?z"},  // an unpaired surrogate
        {u"/a\r\nX-Injected: 1", "/a%0D%0AX-Injected: 1"},
        {std::u16string(u"/\0\t\x1F\x7F", 5), "/%00%09%1F%7F"},
        {u"/with space", "/with space"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire);
        EXPECT_EQ(ToRequestAscii(c.text), c.wire);
    }
}

TEST(RequestHeadTest, HostHeaderOmitsOnlyTheExactPort80) {
    Address address{u"http", u"h.test", u"80", u"/", u"", u""};
    EXPECT_EQ(HostHeaderValue(address), "h.test");
    address.port = u"080";
    EXPECT_EQ(HostHeaderValue(address), "h.test:080");
    address.port = u"8080";
    EXPECT_EQ(HostHeaderValue(address), "h.test:8080");
    address.host = u"[::1]";
    EXPECT_EQ(HostHeaderValue(address), "[::1]:8080");
}

TEST(RequestHeadTest, HeadLinesInOrderWithCookiesWhenThereAreAny) {
    const Address address{u"http", u"img.test", u"80", u"/a/", u"b.jpg", u"x=1"};
    const std::string common =
        "GET /a/b.jpg?x=1 HTTP/1.1\r\n"
        "Content-Type: text/html\r\n"
        "Host: img.test\r\n"
        "Accept: text/html, */*\r\n"
        "Accept-Encoding: identity\r\n"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    EXPECT_EQ(BuildRequestHead(address, ""), common + "\r\n");
    EXPECT_EQ(BuildRequestHead(address, "a=1; b=2"),
              common + "Cookie: a=1; b=2\r\nCookie2: $Version=\"1\"\r\n\r\n");
}

TEST(RequestHeadTest, EmptyQueryAddsNoQuestionMark) {
    EXPECT_EQ(RequestTarget({u"http", u"h", u"80", u"/d/", u"f", u""}), "/d/f");
    EXPECT_EQ(RequestTarget({u"http", u"h", u"80", u"/d/", u"", u"q#x"}), "/d/?q#x");
}

}  // namespace
}  // namespace fotomanta
