// The gallery mode's client reaching hosts by name through its resolve table: nginx on loopback
// with one TLS port for two names, told apart by SNI, and certificates for those names made when
// the test runs. The log shows the name each connection sent; no name is ever looked up.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <memory>
#include <mutex>

#include "common/Utf.h"
#include "platform/FileDescriptor.h"
#include "platform/SocketFailure.h"
#include "support/ChildServer.h"
#include "support/FolderFiles.h"
#include "support/LoopbackNginx.h"
#include "support/Outcome.h"
#include "support/TestAuthority.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

namespace fs = std::filesystem;
using test::FailureOf;
using test::LoopbackNginx;
using test::TestAuthority;
using Certificate = TestAuthority::Certificate;

constexpr const char* kShop = TestAuthority::kShopHost;
constexpr const char* kImage = TestAuthority::kImageHost;
// A name in the table that nginx serves no block for: it gets the port's default certificate.
constexpr const char* kWrong = "wrong.fotomanta.test";

// True when this machine can listen on the IPv6 loopback address.
bool HasIpv6Loopback() {
    const FileDescriptor probe(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    return probe.Get() >= 0 &&
           ::bind(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// The names a resolver was asked for; every lookup fails, as no name of these tests exists.
struct LookupLog {
    std::mutex mutex;
    std::vector<std::string> asked;
};

class ResolveTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_authority = std::make_unique<TestAuthority>(); }
    static void TearDownTestSuite() { s_authority.reset(); }

    void SetUp() override {
        if (!fs::exists(LoopbackNginx::kProgram))
            GTEST_SKIP() << LoopbackNginx::kProgram << " is not installed";
    }

    // nginx with one TLS port that serves kImage by default and kShop by its name, the same
    // files behind both; /to-image on it redirects to kImage's 1.jpg.
    void StartNginx(bool alsoIpv6 = false) {
        test::NginxSetup setup;
        setup.port = test::FreeLoopbackPort();
        m_port = test::FreeLoopbackPort();
        for (const auto& [which, name] :
             {std::pair{Certificate::ImageHost, kImage}, std::pair{Certificate::ShopHost, kShop}}) {
            const auto identity = s_authority->Server(which);
            setup.tls.push_back({identity.certificate, identity.key, m_port, name, alsoIpv6});
        }
        setup.serverDirectives = "    location = /to-image { return 302 " + Url(kImage, "/1.jpg") + "; }\n";
        m_nginx = std::make_unique<LoopbackNginx>(setup);
        ASSERT_TRUE(m_nginx->Ready()) << "nginx did not start: " << m_nginx->ErrorLog();
        test::WriteFile(m_nginx->Root() / "page.html", "<html>the page</html>");
        test::WriteFile(m_nginx->Root() / "1.jpg", "JFIF picture one");
    }

    // A client that trusts the test authority and dials every name of these tests at
    // 127.0.0.1 (`address`), on the TLS port and on the plain one.
    ClientSettings Named(const std::string& address = "127.0.0.1") const {
        ClientSettings settings;
        settings.allowHttps = true;
        settings.extraAuthorityFile = s_authority->AuthorityFile().string();
        for (const char* host : {kShop, kImage, kWrong}) {
            settings.resolve.push_back({host, m_port, address});
            settings.resolve.push_back({host, m_nginx->Port(), address});
        }
        settings.lookup = [log = m_lookups](const std::string& host,
                                            std::uint16_t) -> std::vector<SocketAddress> {
            const std::lock_guard lock(log->mutex);
            log->asked.push_back(host);
            ThrowHostNotFound();
        };
        return settings;
    }

    std::string Url(const std::string& host, const std::string& path) const {
        return "https://" + host + ":" + std::to_string(m_port) + path;
    }
    std::vector<std::string> Lookups() const {
        const std::lock_guard lock(m_lookups->mutex);
        return m_lookups->asked;
    }

    static std::unique_ptr<TestAuthority> s_authority;
    std::unique_ptr<LoopbackNginx> m_nginx;
    std::uint16_t m_port = 0;
    std::shared_ptr<LookupLog> m_lookups = std::make_shared<LookupLog>();
};

std::unique_ptr<TestAuthority> ResolveTest::s_authority;

TEST_F(ResolveTest, ReachesANamedHostAtItsAddressAndNamesItInSni) {
    StartNginx();
    struct Case {
        const char* name;
        std::string address;
        std::string serverName;  // the SNI name nginx logged
    };
    const Case cases[] = {
        {"https", Url(kShop, "/page.html"), kShop},
        {"https, the host in capitals", Url("SHOP.Fotomanta.TEST", "/page.html"), "SHOP.Fotomanta.TEST"},
        {"plain http", "http://" + std::string(kShop) + ":" + std::to_string(m_nginx->Port()) + "/page.html",
         ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        HttpClient client(Named());
        EXPECT_EQ(client.FetchPageText(Utf8ToUtf16(c.address)), u"<html>the page</html>");
        const auto log = m_nginx->Log(i + 1);
        ASSERT_EQ(log.size(), i + 1);
        EXPECT_EQ(log[i].serverName, c.serverName);
        EXPECT_EQ(log[i].tls, !c.serverName.empty());
        EXPECT_EQ(log[i].host, kShop);
        EXPECT_EQ(log[i].client, "127.0.0.1");
    }
    EXPECT_TRUE(Lookups().empty());
}

TEST_F(ResolveTest, RefusesACertificateForAnotherName) {
    StartNginx();
    HttpClient client(Named());
    ByteBuffer buffer;
    EXPECT_EQ(FailureOf([&] { client.FetchIntoBuffer(Utf8ToUtf16(Url(kWrong, "/1.jpg")), buffer); }),
              std::string("the certificate of ") + kWrong + " names another host");
    EXPECT_EQ(buffer.Size(), 0);
    // The same client goes on with a name whose certificate holds, and no refused request came through.
    EXPECT_EQ(client.FetchPageText(Utf8ToUtf16(Url(kShop, "/page.html"))), u"<html>the page</html>");
    const auto log = m_nginx->Log(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].serverName, kShop);
}

TEST_F(ResolveTest, KeepsConnectionsAndSessionsByNameNotByTheAddressDialled) {
    StartNginx();
    HttpClient client(Named());
    ByteBuffer buffer;
    // The redirect leads to the other name on the same address and port: the table dials it, and
    // a connection of its own carries it, with a session of its own.
    client.FetchIntoBuffer(Utf8ToUtf16(Url(kShop, "/to-image")), buffer);
    EXPECT_EQ(test::Contents(buffer), "JFIF picture one");
    EXPECT_EQ(Utf16ToUtf8(client.CurrentAddress().host), kImage);
    for (const char* host : {kShop, kImage}) {
        buffer.SetPosition(0);
        client.FetchIntoBuffer(Utf8ToUtf16(Url(host, "/1.jpg")), buffer);
    }
    const auto log = m_nginx->Log(4);
    ASSERT_EQ(log.size(), 4u);
    const char* names[] = {kShop, kImage, kShop, kImage};
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(log[i].request);
        EXPECT_EQ(log[i].serverName, names[i]);
        EXPECT_EQ(log[i].host, names[i]);
        EXPECT_EQ(log[i].sessionReused, i >= 2) << "each name resumes its own session";
    }
    EXPECT_EQ(test::ConnectionsIn(log), 4);
    EXPECT_EQ(test::FullHandshakesIn(log), 2);
    EXPECT_TRUE(Lookups().empty());
}

TEST_F(ResolveTest, DialsAnIpv6AddressWrittenWithOrWithoutBrackets) {
    if (!HasIpv6Loopback())
        GTEST_SKIP() << "this machine has no IPv6 loopback address";
    StartNginx(true);
    for (const char* address : {"::1", "[::1]"}) {
        SCOPED_TRACE(address);
        HttpClient client(Named(address));
        EXPECT_EQ(client.FetchPageText(Utf8ToUtf16(Url(kShop, "/page.html"))), u"<html>the page</html>");
    }
    const auto log = m_nginx->Log(2);
    ASSERT_EQ(log.size(), 2u);
    for (const auto& entry : log) {
        EXPECT_EQ(entry.client, "::1");
        EXPECT_EQ(entry.serverName, kShop);
    }
}

TEST_F(ResolveTest, AnEntryServesOnlyItsHostAndPortAndTheLastOneWins) {
    StartNginx();
    ClientSettings settings = Named();
    settings.resolve.clear();
    // Another port of the same host, and another host on the same port, look the name up.
    settings.resolve.push_back({kShop, static_cast<std::uint16_t>(m_port + 1), "127.0.0.1"});
    settings.resolve.push_back({kImage, m_port, "127.0.0.1"});
    // Of two entries for one host and port, the later one is dialled (the first would be refused,
    // nothing listening on ::1 there).
    settings.resolve.push_back({kWrong, m_port, "::1"});
    settings.resolve.push_back({"Wrong.Fotomanta.Test", m_port, "127.0.0.1"});
    HttpClient client(settings);
    EXPECT_EQ(FailureOf([&] { client.FetchPageText(Utf8ToUtf16(Url(kShop, "/page.html"))); }),
              "Socket Error # 11001\r\nHost not found.");
    EXPECT_EQ(Lookups(), std::vector<std::string>{kShop});
    EXPECT_EQ(FailureOf([&] { client.FetchPageText(Utf8ToUtf16(Url(kWrong, "/page.html"))); }),
              std::string("the certificate of ") + kWrong + " names another host");
    EXPECT_EQ(Lookups().size(), 1u);
}

TEST(ResolveTableTest, AnAddressThatIsNotNumericFailsWhenTheClientIsMade) {
    struct Case {
        std::string address;
        bool accepted;
    };
    const Case cases[] = {
        {"127.0.0.1", true},   {"::1", true},
        {"[::1]", true},       {"shop.fotomanta.test", false},
        {"localhost", false},  {"", false},
        {"999.0.0.1", false},  {"::1::2", false},
        {"[127.0.0.1", false}, {"127.0.0.1:443", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        for (const bool https : {false, true}) {
            ClientSettings settings;
            settings.allowHttps = https;
            settings.resolve.push_back({kShop, 443, c.address});
            EXPECT_EQ(FailureOf([&] { HttpClient client(settings); }),
                      c.accepted ? "(no failure)"
                                 : "the address " + c.address +
                                       " given for shop.fotomanta.test:443 is not a "
                                       "numeric IPv4 or IPv6 address");
        }
    }
}

}  // namespace
}  // namespace fotomanta
