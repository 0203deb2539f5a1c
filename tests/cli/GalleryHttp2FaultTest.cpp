// fotomanta-cli --gallery against a scripted HTTP/2 server of the tests' own (python's h2 over TLS
// with ALPN, a certificate of the test's authority for the shop's host name, reached through
// --resolve), which breaks one way per case: each picture that fails fails alone, in words, a
// request the server did not answer whole goes again on a new connection, a redirect is followed,
// and no file is cut. The server answers 400 to a request whose fields are not the gallery mode's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "RunProgram.h"
#include "support/ChildServer.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/Http2FaultTest.h"
#include "support/TempDir.h"
#include "support/TestAuthority.h"

namespace fotomanta {
namespace {

namespace fs = std::filesystem;
using test::TestAuthority;

constexpr int kPictures = 8;

class GalleryHttp2FaultTest : public test::Http2FaultTest {
protected:
    void SetUp() override {
        Http2FaultTest::SetUp();
        if (IsSkipped())
            return;
        for (int n = 1; n <= kPictures; ++n) {
            // Picture 5 is large, so that half of it is a stretch of its own.
            const std::size_t size = n == 5 ? 300'000 : 30'000 + 100 * static_cast<std::size_t>(n);
            m_pictures.push_back(test::PictureBytes("jpg", size, static_cast<unsigned>(n)));
            test::WriteFile(m_served.Path() / std::to_string(n), m_pictures.back());
        }
    }

    // Runs the gallery mode over every picture of a server that breaks as `fault` says.
    test::ProgramResult RunAgainst(const std::string& fault) {
        const std::uint16_t port = test::FreeLoopbackPort();
        const auto identity = Authority().Server(TestAuthority::Certificate::ShopHost);
        const test::ChildServer server(
            {kPython, FOTOMANTA_HTTP2_FAULT_SERVER, std::to_string(port), identity.certificate.string(),
             identity.key.string(), m_served.Path().string(), fault},
            port);
        EXPECT_TRUE(server.Ready()) << "the HTTP/2 server did not start";
        const std::string host = std::string(TestAuthority::kShopHost) + ":" + std::to_string(port);
        m_addresses.clear();
        for (int n = 1; n <= kPictures; ++n)
            m_addresses.push_back("https://" + host + "/p/" + std::to_string(n));
        const fs::path page = m_files.Path() / "item.html";
        test::WriteFile(page, test::GalleryPage(m_addresses));
        return test::RunProgram({FOTOMANTA_CLI, "--gallery", "--cacert", Authority().AuthorityFile().string(),
                                 "--resolve", host + ":127.0.0.1", page.string(), m_save.Path().string()});
    }

    // The HTTP/2 connections the server took.
    int Connections() const { return static_cast<int>(LogLines(m_served.Path() / "connections.log").size()); }

    test::TempDir m_served;
    test::TempDir m_files;
    test::TempDir m_save;
    std::vector<std::string> m_pictures;
    std::vector<std::string> m_addresses;
};

TEST_F(GalleryHttp2FaultTest, EachFaultEndsWithTheRestSavedWholeAndNothingCut) {
    struct Case {
        const char* fault;
        int failedPicture;  // 0: none fails
        std::string message;
        int connections;
    };
    const Case cases[] = {
        {"none", 0, "", 1},
        {"reset", 3, "the server reset the stream (INTERNAL_ERROR)", 1},
        {"notfound", 2, "HTTP/2 404", 1},
        {"bigheader", 4, "the answer's head is larger than 16384 bytes", 1},
        {"goaway", 0, "", 2},
        // Three pictures a connection: the ones left out go again, however often.
        {"goawayevery", 0, "", 3},
        {"cut", 0, "", 2},
        {"nowindow", 0, "", 1},
        {"redirect", 0, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        fs::remove_all(m_save.Path());
        fs::create_directory(m_save.Path());
        fs::remove(m_served.Path() / "connections.log");
        const auto result = RunAgainst(c.fault);
        EXPECT_EQ(result.exitCode, c.failedPicture == 0 ? 0 : 1) << result.err;
        test::Files expected;
        for (int n = 1; n <= kPictures; ++n) {
            if (n != c.failedPicture)
                expected[std::to_string(n) + ".jpg"] = m_pictures[static_cast<std::size_t>(n - 1)];
        }
        const fs::path runFolder = test::OnlyEntryIn(m_save.Path());
        EXPECT_TRUE(test::FilesIn(runFolder) == expected)
            << "the others saved whole, nothing of the failed one";
        if (c.failedPicture != 0) {
            const std::string line = "fotomanta-cli: picture " + std::to_string(c.failedPicture) + " of " +
                                     std::to_string(kPictures) + " (" +
                                     m_addresses[static_cast<std::size_t>(c.failedPicture - 1)] +
                                     "): " + c.message;
            EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
        }
        EXPECT_EQ(Connections(), c.connections);
    }
}

}  // namespace
}  // namespace fotomanta
