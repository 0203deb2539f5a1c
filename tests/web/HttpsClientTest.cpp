// The gallery mode's client against nginx with TLS on 127.0.0.1, trusting an authority made when
// the test runs: https, certificate checks, redirects between the schemes, kept connections and
// resumed sessions counted at the server, the User-Agent, and the designed client's refusal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>

#include "common/Utf.h"
#include "support/ChildServer.h"
#include "support/FolderFiles.h"
#include "support/LoopbackNginx.h"
#include "support/NginxTlsTest.h"
#include "support/Outcome.h"
#include "support/TempDir.h"
#include "support/TestAuthority.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

namespace fs = std::filesystem;
using test::Contents;
using test::FailureOf;
using test::LoopbackNginx;
using test::NginxSetup;
using test::TestAuthority;
using Certificate = TestAuthority::Certificate;
using test::WriteFile;

// Bytes of every value, in a random order, so that a lost or doubled record shows.
std::string PictureBytes(std::size_t size, unsigned seed) {
    // The standard fixes what mt19937 yields for a seed, so the bytes are the same on every run.
    // StartNginx passes the picture's number as the seed, which gives each of the three files its
    // own bytes, and one served in place of another shows.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Shared ground for the tests against a running nginx. A test calls StartNginx before anything
// else, as Https, Http and Served go through m_nginx, which is null until then. Trusting needs
// only the authority.
class HttpsTest : public test::NginxTlsTest {
protected:
    // nginx with its plain listener and one TLS listener per certificate, each serving the same
    // files; /to-https and /to-http redirect to the first TLS listener and to the plain one.
    void StartNginx(std::vector<Certificate> certificates, const std::string& moreDirectives = "") {
        NginxSetup setup;
        setup.port = test::FreeLoopbackPort();
        for (const Certificate which : certificates) {
            const auto identity = Authority().Server(which);
            // The listeners keep the order of the certificates, so a certificate's place in the
            // list is the listener number that Https takes. A certificate listed twice gets two
            // listeners on ports of their own.
            setup.tls.push_back({identity.certificate, identity.key, test::FreeLoopbackPort()});
        }
        const std::string plain = "http://127.0.0.1:" + std::to_string(setup.port);
        setup.serverDirectives = moreDirectives;
        // The redirects need the first TLS listener's port, so without certificates neither
        // location is added and setup.tls[0] is not touched.
        if (!setup.tls.empty()) {
            const std::string secure = "https://127.0.0.1:" + std::to_string(setup.tls[0].port);
            // The two locations chain: /to-https on the plain listener leads to /to-http on the
            // TLS one, which leads to /page.html on the plain one. They are appended, so
            // moreDirectives has to end as a complete directive or block.
            setup.serverDirectives += "    location = /to-https { return 302 " + secure + "/to-http; }\n" +
                                      "    location = /to-http { return 302 " + plain + "/page.html; }\n";
        }
        m_nginx = std::make_unique<LoopbackNginx>(setup);
        // ASSERT_TRUE returns from the function it stands in, so StartNginx has to stay void.
        ASSERT_TRUE(m_nginx->Ready()) << "nginx did not start: " << m_nginx->ErrorLog();
        WriteFile(m_nginx->Root() / "page.html", "<html>the page</html>");
        // The sizes are 300017, 300034 and 300051 bytes. A TLS record carries at most 16384 bytes
        // of content, so each picture spans at least 19 records, and the differing lengths tell
        // the files apart too.
        for (unsigned i = 1; i <= 3; ++i)
            WriteFile(m_nginx->Root() / (std::to_string(i) + ".jpg"), PictureBytes(300'000 + 17 * i, i));
    }

    // Allows https and adds the test's authority to what the client accepts. It returns a fresh
    // copy, so a test can change one setting and leave the rest alone.
    static ClientSettings Trusting() {
        ClientSettings settings;
        settings.allowHttps = true;
        settings.extraAuthorityFile = Authority().AuthorityFile().string();
        return settings;
    }

    // The listener is an index into the certificates given to StartNginx, with 0 for the first.
    std::u16string Https(const std::string& path, std::size_t listener = 0) const {
        return Utf8ToUtf16(m_nginx->HttpsUrl(path, listener));
    }
    std::u16string Http(const std::string& path) const { return Utf8ToUtf16(m_nginx->HttpUrl(path)); }
    // Reads the file back from nginx's root, so the expected bytes are the ones on disk and not a
    // second run of the generator.
    std::string Served(const std::string& name) const { return test::ReadFile(m_nginx->Root() / name); }

    std::unique_ptr<LoopbackNginx> m_nginx;
};

TEST_F(HttpsTest, FetchesPagesAndPicturesByteForByte) {
    StartNginx({Certificate::Valid});
    HttpClient client(Trusting());
    EXPECT_EQ(client.FetchPageText(Https("/page.html")), u"<html>the page</html>");
    ByteBuffer buffer;
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) {
        SCOPED_TRACE(name);
        // The buffer is used again, and the comparison expects one picture alone. Each file is 17
        // bytes longer than the one before, so no tail of an earlier picture can be left behind
        // it.
        buffer.SetPosition(0);
        client.FetchIntoBuffer(Https(std::string("/") + name), buffer);
        // Compared inside EXPECT_TRUE so that a failure prints the size and not 300 kB of binary
        // data.
        EXPECT_TRUE(Contents(buffer) == Served(name)) << "bytes differ, " << buffer.Size() << " arrived";
    }
    EXPECT_EQ(client.CurrentAddress().scheme, u"https");
    // The query makes this a different address for the same file, and a text fetch has to work
    // after the binary ones on the same client.
    EXPECT_EQ(client.FetchPageText(Https("/page.html?again")), u"<html>the page</html>");
}

TEST_F(HttpsTest, RefusesEachCertificateThatDoesNotHoldWithItsReason) {
    StartNginx({Certificate::Valid, Certificate::SelfSigned, Certificate::Expired, Certificate::OtherHost});
    struct Case {
        const char* name;
        // Index into the list given to StartNginx above; the numbers in the cases depend on that
        // order.
        std::size_t listener;
        bool trustTheAuthority;
        std::string message;
    };
    const Case cases[] = {
        {"the system's store alone", 0, false,
         "the certificate of 127.0.0.1 is not trusted: unable to get local issuer certificate"},
        {"self-signed", 1, true, "the certificate of 127.0.0.1 is not trusted: self-signed certificate"},
        {"expired", 2, true, "the certificate of 127.0.0.1 has expired"},
        {"for another host", 3, true, "the certificate of 127.0.0.1 names another host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case uses the valid certificate and drops only the extra authority, so what
        // fails there is the missing issuer and nothing in the certificate itself.
        ClientSettings settings = Trusting();
        if (!c.trustTheAuthority)
            settings.extraAuthorityFile.clear();
        HttpClient client(settings);
        ByteBuffer buffer;
        EXPECT_EQ(FailureOf([&] { client.FetchIntoBuffer(Https("/1.jpg", c.listener), buffer); }), c.message);
        // The refusal has to come before any of the picture is written.
        EXPECT_EQ(buffer.Size(), 0);
        // The same client goes on where the certificate holds.
        EXPECT_EQ(client.FetchPageText(Http("/page.html")), u"<html>the page</html>");
    }
    // No request reached a server whose certificate was refused: only the plain ones were logged.
    const auto log = m_nginx->Log(std::size(cases));
    // Each of the four cases makes one plain fetch that succeeds, hence four entries.
    EXPECT_EQ(log.size(), std::size(cases));
    for (const auto& entry : log)
        EXPECT_FALSE(entry.tls) << entry.request << " on port " << entry.port;
}

// Sets an environment variable for the length of a test, or unsets it.
class ScopedEnvironment {
public:
    // A null value unsets the variable. The name is kept as a pointer, so it has to outlive the
    // object; the callers pass literals.
    ScopedEnvironment(const char* name, const char* value) : m_name(name) {
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // the pointer that getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    // Empty when the variable was not set at all, which differs from set to an empty string: the
    // destructor unsets it in the first case and restores "" in the second.
    std::optional<std::string> m_old;
};

TEST_F(HttpsTest, TrustsTheSystemsStoreByItsHashedFolderOrItsBundle) {
    StartNginx({Certificate::Valid});
    test::TempDir empty;
    // Named strings, because the cases below keep only c_str() pointers into them.
    const std::string hashed = Authority().HashedFolder().string();
    const std::string bundle = Authority().AuthorityFile().string();
    struct Case {
        const char* name;
        const char* folder;
        const char* file;
        bool trusted;
    };
    const Case cases[] = {
        {"the authority in the hashed folder", hashed.c_str(), nullptr, true},
        {"the authority in the bundle, the folder empty", empty.Path().c_str(), bundle.c_str(), true},
        {"the authority in a bundle of its own beside a hashed folder", "/etc/ssl/certs", bundle.c_str(),
         true},
        {"the authority in neither", empty.Path().c_str(), nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // OpenSSL takes its default store from these two variables. They are set before the client
        // is made, and since locals are destroyed in reverse order, they are restored only after
        // the client is gone.
        const ScopedEnvironment folder("SSL_CERT_DIR", c.folder);
        const ScopedEnvironment file("SSL_CERT_FILE", c.file);
        // Built without Trusting(), whose extra authority file would make every case succeed.
        ClientSettings settings;
        settings.allowHttps = true;
        HttpClient client(settings);
        const std::string failure = FailureOf([&] { client.FetchPageText(Https("/page.html")); });
        EXPECT_EQ(failure, c.trusted
                               ? "(no failure)"
                               : "the certificate of 127.0.0.1 is not trusted: unable to get local issuer "
                                 "certificate");
    }
}

TEST_F(HttpsTest, FollowsRedirectsFromHttpToHttpsAndBack) {
    StartNginx({Certificate::Valid});
    HttpClient client(Trusting());
    EXPECT_EQ(client.FetchPageText(Http("/to-https")), u"<html>the page</html>");
    const auto log = m_nginx->Log(3);
    // Stops here on a wrong count, since the lines below index the three entries.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].request, "GET /to-https HTTP/1.1");
    EXPECT_FALSE(log[0].tls);
    EXPECT_EQ(log[1].request, "GET /to-http HTTP/1.1");
    EXPECT_TRUE(log[1].tls);
    EXPECT_EQ(log[1].port, m_nginx->TlsPort());
    EXPECT_EQ(log[2].request, "GET /page.html HTTP/1.1");
    EXPECT_FALSE(log[2].tls);
    // The address follows the last hop: it was https at /to-http and is http again at /page.html.
    EXPECT_EQ(client.CurrentAddress().scheme, u"http");
}

TEST_F(HttpsTest, WithoutHttpsAllowedAnHttpsAddressAndARedirectToOneFailAsDesigned) {
    StartNginx({Certificate::Valid});
    // Keeps the extra authority and turns off https alone, which shows that knowing an authority
    // does not allow the scheme.
    ClientSettings plainOnly = Trusting();
    plainOnly.allowHttps = false;
    HttpClient designed;
    HttpClient withSettings(plainOnly);
    for (HttpClient* client : {&designed, &withSettings}) {
        EXPECT_EQ(FailureOf([&] { client->FetchPageText(Https("/page.html")); }),
                  "IOHandler value is not valid");
        EXPECT_EQ(FailureOf([&] { client->FetchPageText(Http("/to-https")); }),
                  "IOHandler value is not valid");
    }
    // The https address leaves no request, so the log holds one plain /to-https from each client.
    for (const auto& entry : m_nginx->Log(2))
        EXPECT_FALSE(entry.tls);
}

TEST_F(HttpsTest, AKeptTlsConnectionCarriesTheNextRequests) {
    StartNginx({Certificate::Valid});
    HttpClient client(Trusting());
    ByteBuffer buffer;
    for (const char* path : {"/1.jpg", "/2.jpg", "/3.jpg", "/page.html"}) {
        buffer.SetPosition(0);
        client.FetchIntoBuffer(Https(path), buffer);
    }
    const auto log = m_nginx->Log(4);
    ASSERT_EQ(log.size(), 4u);
    // Four requests, pictures and a page, share one connection; a reconnect between any two of
    // them would count 2 or more.
    EXPECT_EQ(test::ConnectionsIn(log), 1);
}

TEST_F(HttpsTest, AReturnToAHostResumesItsSession) {
    // The same certificate on two ports, so only the port tells the two TLS servers apart.
    StartNginx({Certificate::Valid, Certificate::Valid});
    HttpClient client(Trusting());
    ByteBuffer buffer;
    // One connection at a time: every change of host, port or scheme opens a new one.
    const std::u16string addresses[] = {Https("/1.jpg", 0), Https("/2.jpg", 1), Http("/page.html"),
                                        Https("/3.jpg", 0), Https("/1.jpg", 1), Https("/2.jpg", 0)};
    for (const auto& address : addresses) {
        buffer.SetPosition(0);
        client.FetchIntoBuffer(address, buffer);
    }
    const auto log = m_nginx->Log(std::size(addresses));
    ASSERT_EQ(log.size(), std::size(addresses));
    EXPECT_EQ(test::ConnectionsIn(log), 6);
    // Five of the six fetches use TLS. The first visits to listeners 0 and 1 need full handshakes;
    // the three returns, two to listener 0 and one to listener 1, resume, even with the other
    // listener and a plain connection in between.
    EXPECT_EQ(test::FullHandshakesIn(log), 2) << "one full handshake per host and port";
}

TEST_F(HttpsTest, SendsTheUserAgentOfTheSettingsAndTheDesignedOneWithout) {
    StartNginx({Certificate::Valid});
    ClientSettings settings = Trusting();
    settings.userAgent = "fotomanta/0.1 (gallery)";
    HttpClient named(settings);
    named.FetchPageText(Https("/page.html"));
    named.FetchPageText(Http("/page.html"));
    // Trusting() sets no userAgent, so the client falls back to its default string.
    HttpClient unnamed(Trusting());
    unnamed.FetchPageText(Https("/page.html"));
    const auto log = m_nginx->Log(3);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].userAgent, "fotomanta/0.1 (gallery)");
    EXPECT_EQ(log[1].userAgent, "fotomanta/0.1 (gallery)");
    EXPECT_EQ(log[2].userAgent, "Mozilla/3.0 (compatible; Indy Library)");
}

TEST(ExtraAuthorityTest, AFileThatCannotServeFailsWhenTheClientIsMade) {
    test::TempDir dir;
    WriteFile(dir.Path() / "empty.pem", "");
    // Has a BEGIN line but no END line, so there is no complete certificate to read.
    WriteFile(dir.Path() / "text.pem", "not a certificate\n-----BEGIN CERTIFICATE-----\nAAAA\n");
    struct Case {
        fs::path file;
        std::string reason;
    };
    const Case cases[] = {
        {dir.Path() / "missing.pem", ": No such file or directory"},
        {dir.Path(), ": Is a directory"},
        {dir.Path() / "empty.pem", " holds no certificate"},
        {dir.Path() / "text.pem", " holds no certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ClientSettings settings;
        settings.allowHttps = true;
        settings.extraAuthorityFile = c.file.string();
        // Only the constructor runs inside the lambda, so the failure cannot come from a later
        // fetch.
        const std::string failure = FailureOf([&] { HttpClient client(settings); });
        // A reason that starts with a colon is a read error and follows "cannot read ..."; the
        // others describe a file that was read. For the folder this gives "cannot read the
        // certificate authority file <path>: Is a directory".
        const std::string lead = c.reason.front() == ':' ? "cannot read the certificate authority file "
                                                         : "the certificate authority file ";
        EXPECT_EQ(failure, lead + c.file.string() + c.reason);
    }
}

}  // namespace
}  // namespace fotomanta
