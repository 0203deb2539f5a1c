#include "web/Address.h"

#include <gtest/gtest.h>

#include "common/Error.h"
#include "common/Utf.h"

namespace fotomanta {
namespace {

std::string Show(const Address& a) {
    return Utf16ToUtf8(a.scheme + u" | " + a.host + u" | " + a.port + u" | " + a.directory + u" | " +
                       a.document + u" | " + a.query);
}

Address Parts(std::u16string scheme, std::u16string host, std::u16string port, std::u16string directory,
              std::u16string document, std::u16string query) {
    return {std::move(scheme),    std::move(host),     std::move(port),
            std::move(directory), std::move(document), std::move(query)};
}

const Address kCurrent = Parts(u"http", u"shop.test", u"8080", u"/item/sub/", u"page.html", u"id=1");

TEST(AddressTest, ResolvesAgainstTheCurrentAddress) {
    struct Case {
        std::u16string address;
        Address expected;
    };
    const Case cases[] = {
        {u"http://host.test/a/b/c.jpg", Parts(u"http", u"host.test", u"80", u"/a/b/", u"c.jpg", u"")},
        {u"HTTP://host.test", Parts(u"HTTP", u"host.test", u"80", u"/", u"", u"")},
        {u"http://host.test?x=1/2", Parts(u"http", u"host.test", u"80", u"/", u"", u"x=1/2")},
        {u"http://host.test:81/p.jpg#frag", Parts(u"http", u"host.test", u"81", u"/", u"p.jpg", u"")},
        {u"http://h/p.jpg?a=1#frag", Parts(u"http", u"h", u"80", u"/", u"p.jpg", u"a=1#frag")},
        {u"http://img@127.0.0.1:8000/1.jpg", Parts(u"http", u"127.0.0.1", u"8000", u"/", u"1.jpg", u"")},
        {u"http://user:pw@h/1.jpg", Parts(u"http", u"h", u"80", u"/", u"1.jpg", u"")},
        {u"http://[::1]:8080/x/", Parts(u"http", u"[::1]", u"8080", u"/x/", u"", u"")},
        {u"http://host.test:/x", Parts(u"http", u"host.test", u"80", u"/", u"x", u"")},
        {u"http://host.test:080/x", Parts(u"http", u"host.test", u"080", u"/", u"x", u"")},
        {u"http://host.test:abc/x", Parts(u"http", u"host.test", u"abc", u"/", u"x", u"")},
        {u"http://a@b@host.test/x@y", Parts(u"http", u"host.test", u"80", u"/", u"x@y", u"")},
        {u"http://[::1]/x", Parts(u"http", u"[::1]", u"80", u"/", u"x", u"")},
        {u"http:\\\\host.test\\dir\\f.jpg", Parts(u"http", u"host.test", u"80", u"/dir/", u"f.jpg", u"")},
        {u"https://host.test/", Parts(u"https", u"host.test", u"443", u"/", u"", u"")},
        {u"HtTpS://host.test:444/", Parts(u"HtTpS", u"host.test", u"444", u"/", u"", u"")},
        {u"ftp://host.test/f", Parts(u"ftp", u"host.test", u"8080", u"/", u"f", u"")},
        {u"other.jpg", Parts(u"http", u"shop.test", u"8080", u"/item/sub/", u"other.jpg", u"")},
        {u"?page=2", Parts(u"http", u"shop.test", u"8080", u"/item/sub/", u"", u"page=2")},
        {u"/root/x.jpg", Parts(u"http", u"shop.test", u"8080", u"/root/", u"x.jpg", u"")},
        {u"../up.jpg", Parts(u"http", u"shop.test", u"8080", u"/item/", u"up.jpg", u"")},
        {u"../../../top.jpg", Parts(u"http", u"shop.test", u"8080", u"/", u"top.jpg", u"")},
        {u"a//b/../c.jpg", Parts(u"http", u"shop.test", u"8080", u"/item/sub/a/", u"c.jpg", u"")},
        {u"//root//x.jpg", Parts(u"http", u"shop.test", u"8080", u"//root//", u"x.jpg", u"")},
        {u"图/片.jpg", Parts(u"http", u"shop.test", u"8080", u"/item/sub/图/", u"片.jpg", u"")},
        // A "://" behind the path or the query is no scheme: a login redirect carries its way back.
        {u"/login?next=http://other.test/y",
         Parts(u"http", u"shop.test", u"8080", u"/", u"login", u"next=http://other.test/y")},
        {u"go/to?u=http://x", Parts(u"http", u"shop.test", u"8080", u"/item/sub/go/", u"to", u"u=http://x")},
        {u"redirect.htm?http://other.test/",
         Parts(u"http", u"shop.test", u"8080", u"/item/sub/", u"redirect.htm", u"http://other.test/")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.address));
        EXPECT_EQ(Show(ResolveAgainst(c.address, kCurrent)), Show(c.expected));
    }
}

TEST(AddressTest, HttpsCurrentSchemeCarriesOverToARelativeAddress) {
    const Address secure = Parts(u"HTTPS", u"h", u"443", u"/", u"", u"");
    EXPECT_EQ(ResolveAgainst(u"x.jpg", secure).scheme, u"https");
    EXPECT_EQ(ResolveAgainst(u"x.jpg", kCurrent).scheme, u"http");
}

TEST(AddressTest, NoPortBeforeTheFirstRequestIsUnknownProtocol) {
    for (const std::u16string address : {u"shop.test/item.html", u"/item.html", u"ftp://host.test/f", u""}) {
        SCOPED_TRACE(Utf16ToUtf8(address));
        try {
            ResolveAgainst(address, Address{});
            ADD_FAILURE() << "resolved";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "Unknown Protocol");
        }
    }
}

}  // namespace
}  // namespace fotomanta
