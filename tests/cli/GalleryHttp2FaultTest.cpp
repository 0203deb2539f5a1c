// fotomanta-cli --gallery against a scripted HTTP/2 server of the tests' own (python's h2 over TLS
// with ALPN, a certificate of the test's authority for the shop's host name, reached through
// --resolve), which breaks one way per case: each picture that fails fails alone, in words, a
// request the server did not answer whole goes again on a new connection, a redirect is followed,
// and no file is cut. The server answers 400 to a request whose fields are not the gallery mode's.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "Http2FaultServerTest.h"
#include "RunProgram.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 8;

class GalleryHttp2FaultTest : public test::Http2FaultServerTest {
protected:
    void SetUp() override {
        Http2FaultServerTest::SetUp();
        if (IsSkipped())
            return;
        for (int n = 1; n <= kPictures; ++n) {
            // Picture 5 is large, so that half of it is a stretch of its own.
            const std::size_t size = n == 5 ? 300'000 : 30'000 + 100 * static_cast<std::size_t>(n);
            m_pictures.push_back(test::PictureBytes("jpg", size, static_cast<unsigned>(n)));
            test::WriteFile(Served() / std::to_string(n), m_pictures.back());
        }
    }

    // Runs the gallery mode over every picture of a server that breaks as `fault` says.
    test::ProgramResult RunAgainst(const std::string& fault) {
        Serve(fault);
        m_addresses.clear();
        for (int n = 1; n <= kPictures; ++n)
            m_addresses.push_back(Address("/p/" + std::to_string(n)));
        const fs::path page = m_files.Path() / "item.html";
        test::WriteFile(page, test::GalleryPage(m_addresses));
        return Cli({page.string(), m_save.Path().string()});
    }

    // The HTTP/2 connections the server took.
    int Connections() const { return static_cast<int>(Log("connections.log").size()); }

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
