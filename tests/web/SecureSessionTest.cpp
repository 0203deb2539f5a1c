// A session with a second connector for https, over in-memory connections: which connector opens
// which connection, when a kept one is reused, the Host header of https, redirects between the
// schemes and the User-Agent of the settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeNetwork.h"
#include "support/Outcome.h"
#include "web/HttpSession.h"

namespace fotomanta {
namespace {

using test::Contents;
using test::FakeNetwork;

std::string Ok(std::string_view body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           std::string(body);
}

std::string Redirect(std::string_view location) {
    return "HTTP/1.1 302 Found\r\nLocation: " + std::string(location) + "\r\nContent-Length: 0\r\n\r\n";
}

std::string HeaderLine(const std::string& head, std::string_view name) {
    const auto start = head.find("\r\n" + std::string(name) + ": ");
    if (start == std::string::npos)
        return {};
    return head.substr(start + 2, head.find("\r\n", start + 2) - start - 2);
}

// Both networks of a session: plain connections and secure ones, each scripted with enough answers.
struct TwoNetworks {
    FakeNetwork plain;
    FakeNetwork secure;
    HttpSession session{plain.MakeConnector(), secure.MakeConnector()};

    TwoNetworks(std::size_t plainConnections, std::size_t secureConnections) {
        for (std::size_t i = 0; i < plainConnections; ++i)
            plain.AddConnection({{Ok("plain")}, {Ok("plain")}});
        for (std::size_t i = 0; i < secureConnections; ++i)
            secure.AddConnection({{Ok("secure")}, {Ok("secure")}});
    }
};

TEST(SecureSessionTest, EachSchemeGoesThroughItsConnectorAndAKeptConnectionServesOnlyItsOwnScheme) {
    struct Case {
        const char* name;
        std::u16string first;
        std::u16string second;
        std::size_t plainConnections;
        std::size_t secureConnections;
        std::uint16_t securePort;
    };
    const Case cases[] = {
        {"https twice to one host", u"https://shop.test/1.jpg", u"https://shop.test:443/2.jpg", 0, 1, 443},
        {"https, then http to the same host and port", u"https://shop.test:8000/1.jpg",
         u"http://shop.test:8000/2.jpg", 1, 1, 8000},
        {"http to port 443, then https", u"http://shop.test:443/1.jpg", u"https://shop.test/2.jpg", 1, 1,
         443},
        {"https to two hosts", u"https://shop.test/1.jpg", u"https://img.test/2.jpg", 0, 2, 443},
        {"the scheme in capitals", u"HTTPS://shop.test/1.jpg", u"https://shop.test/2.jpg", 0, 1, 443},
        {"a port that is no number", u"https://shop.test:x/1.jpg", u"https://shop.test/2.jpg", 0, 1, 443},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoNetworks networks(c.plainConnections, c.secureConnections);
        ByteBuffer buffer;
        networks.session.Fetch(c.first, buffer);
        buffer.SetPosition(0);
        networks.session.Fetch(c.second, buffer);
        EXPECT_EQ(networks.plain.OpenedConnections().size(), c.plainConnections);
        ASSERT_EQ(networks.secure.OpenedConnections().size(), c.secureConnections);
        EXPECT_EQ(networks.secure.OpenedConnections()[0].port, c.securePort);
    }
}

TEST(SecureSessionTest, HostHeaderOfHttpsOmitsOnlyPort443) {
    struct Case {
        std::u16string address;
        std::string hostLine;
    };
    const Case cases[] = {
        {u"https://shop.test/a.jpg", "Host: shop.test"},
        {u"https://shop.test:443/a.jpg", "Host: shop.test"},
        {u"https://shop.test:80/a.jpg", "Host: shop.test:80"},
        {u"https://shop.test:8443/a.jpg", "Host: shop.test:8443"},
        {u"https://[::1]/a.jpg", "Host: [::1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostLine);
        TwoNetworks networks(0, 1);
        ByteBuffer buffer;
        networks.session.Fetch(c.address, buffer);
        ASSERT_EQ(networks.secure.Requests().size(), 1u);
        EXPECT_EQ(HeaderLine(networks.secure.Requests()[0].head, "Host"), c.hostLine);
    }
}

TEST(SecureSessionTest, RedirectsLeadFromHttpToHttpsAndBack) {
    FakeNetwork plain;
    FakeNetwork secure;
    plain.AddConnection({{Redirect("https://shop.test/login/")}});
    secure.AddConnection({{Redirect("next.html")}, {Redirect("http://img.test/1.jpg")}});
    plain.AddConnection({{Ok("picture")}});
    HttpSession session(plain.MakeConnector(), secure.MakeConnector());
    ByteBuffer buffer;
    session.Fetch(u"http://shop.test/item.html", buffer);
    EXPECT_EQ(Contents(buffer), "picture");
    // The relative redirect stays on https and on its kept connection.
    ASSERT_EQ(secure.Requests().size(), 2u);
    EXPECT_EQ(secure.OpenedConnections().size(), 1u);
    EXPECT_EQ(secure.Requests()[1].head.substr(0, secure.Requests()[1].head.find("\r\n")),
              "GET /login/next.html HTTP/1.1");
    ASSERT_EQ(plain.OpenedConnections().size(), 2u);
    EXPECT_EQ(plain.OpenedConnections()[1].host, "img.test");
    EXPECT_EQ(session.CurrentAddress().scheme, u"http");
}

TEST(SecureSessionTest, WithoutASecureConnectorHttpsFailsAsDesigned) {
    FakeNetwork plain;
    plain.AddConnection({{Redirect("https://shop.test/")}});
    HttpSession session(plain.MakeConnector(), nullptr, "fotomanta/0.1");
    ByteBuffer buffer;
    EXPECT_EQ(test::FailureOf([&] { session.Fetch(u"https://shop.test/", buffer); }),
              "IOHandler value is not valid");
    EXPECT_EQ(test::FailureOf([&] { session.Fetch(u"http://shop.test/", buffer); }),
              "IOHandler value is not valid");
    EXPECT_EQ(plain.Requests().size(), 1u);
}

TEST(SecureSessionTest, TheUserAgentOfTheSettingsTakesTheDesignedOnesPlaceAndNothingElseChanges) {
    FakeNetwork designedNetwork;
    designedNetwork.AddConnection({{Ok("x")}});
    HttpSession designed(designedNetwork.MakeConnector());
    FakeNetwork namedNetwork;
    namedNetwork.AddConnection({{Ok("x")}});
    HttpSession named(namedNetwork.MakeConnector(), nullptr, "fotomanta/0.1 (gallery)");
    ByteBuffer buffer;
    designed.Fetch(u"http://shop.test/a.jpg", buffer);
    named.Fetch(u"http://shop.test/a.jpg", buffer);
    std::string expected = designedNetwork.Requests().at(0).head;
    const std::string designedAgent = "Mozilla/3.0 (compatible; Indy Library)";
    expected.replace(expected.find(designedAgent), designedAgent.size(), "fotomanta/0.1 (gallery)");
    EXPECT_EQ(namedNetwork.Requests().at(0).head, expected);
}

}  // namespace
}  // namespace fotomanta
