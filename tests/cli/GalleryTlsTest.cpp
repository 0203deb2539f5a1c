// fotomanta-cli --gallery against nginx with TLS on 127.0.0.1, trusting an authority made when the
// test runs (--cacert): saved pages and https addresses, files byte for byte, redirects between
// the schemes, kept connections, refused certificates, a missing picture and Ctrl-C.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "RunProgram.h"
#include "TlsCliTest.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/LoopbackNginx.h"
#include "support/TempDir.h"
#include "support/TestAuthority.h"

namespace fotomanta {
namespace {

namespace fs = std::filesystem;
using test::FilesIn;
using test::LastLine;
using test::Lines;
using test::LoopbackNginx;
using test::PictureBytes;
using test::TestAuthority;
using Certificate = TestAuthority::Certificate;
using test::WriteFile;

class GalleryTlsTest : public test::TlsCliTest {
protected:
    void SetUp() override {
        TlsCliTest::SetUp();
        if (IsSkipped())
            return;
        test::NginxSetup setup;
        setup.port = test::FreeLoopbackPort();
        // Listener 0 is the shop; the others offer the certificates that must be refused.
        for (const Certificate which :
             {Certificate::Valid, Certificate::SelfSigned, Certificate::Expired, Certificate::OtherHost}) {
            const auto identity = Authority().Server(which);
            setup.tls.push_back({identity.certificate, identity.key, test::FreeLoopbackPort()});
        }
        const std::string plain = "http://127.0.0.1:" + std::to_string(setup.port);
        const std::string secure = "https://127.0.0.1:" + std::to_string(setup.tls[0].port);
        setup.serverDirectives =
            "    charset utf-8;\n    types { text/html html; image/jpeg jpg; }\n"
            "    location = /to-https { return 302 " +
            secure + "/to-http; }\n    location = /to-http { return 302 " + plain +
            "/item.html; }\n    location /slow/ { limit_rate 64k; }\n";
        m_nginx = std::make_unique<LoopbackNginx>(setup);
        ASSERT_TRUE(m_nginx->Ready()) << m_nginx->ErrorLog();
        const std::string kinds[] = {"jpg", "png", "gif", "webp", "jpg"};
        for (int n = 1; n <= 5; ++n) {
            m_pictures.push_back(PictureBytes(kinds[n - 1], 200'000 + 1000 * static_cast<std::size_t>(n),
                                              static_cast<unsigned>(n)));
            WriteFile(Root() / "p" / std::to_string(n), m_pictures.back());
        }
    }

    // Picture n of the shop on TLS listener `listener`.
    std::string Picture(int n, std::size_t listener = 0) const {
        return m_nginx->HttpsUrl("/p/" + std::to_string(n), listener);
    }
    std::string SavedPage(const std::vector<std::string>& pictures) {
        return SavedPageFile(test::GalleryPage(pictures));
    }
    // The files of picture n as served, named as the run names them.
    test::Files Saved(std::initializer_list<int> numbers) const {
        const char* extensions[] = {".jpg", ".png", ".gif", ".webp", ".jpg"};
        test::Files files;
        for (const int n : numbers)
            files[std::to_string(n) + extensions[n - 1]] = m_pictures[static_cast<std::size_t>(n - 1)];
        return files;
    }
};

TEST_F(GalleryTlsTest, SavedPageOverHttpsSavesEveryPictureOverOneConnection) {
    // One picture at a time, as the designed client fetches.
    const auto result =
        Cli({"--parallel-max", "1", SavedPage({Picture(1), Picture(2), Picture(3), Picture(4), Picture(5)}),
             save.Path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(LastLine(result.out), OnlyRunFolder().string());
    EXPECT_TRUE(FilesIn(OnlyRunFolder()) == Saved({1, 2, 3, 4, 5})) << "bytes differ";
    const auto log = m_nginx->Log(5);
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(test::ConnectionsIn(log), 1) << "the kept connection carries every picture";
    EXPECT_EQ(test::FullHandshakesIn(log), 1);
    EXPECT_EQ(log[0].userAgent, "fotomanta/" FOTOMANTA_VERSION);
}

TEST_F(GalleryTlsTest, HttpsAddressGivesProtocolRelativePicturesItsScheme) {
    const std::string host = "//127.0.0.1:" + std::to_string(m_nginx->TlsPort());
    WriteFile(Root() / "item.html", test::GalleryPage({host + "/p/1", host + "/p/2"}));
    const auto result = Cli({"--parallel-max", "1", m_nginx->HttpsUrl("/item.html"), save.Path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(FilesIn(OnlyRunFolder()) == Saved({1, 2}));
    const auto log = m_nginx->Log(3);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(test::ConnectionsIn(log), 1) << "the page and its pictures over one connection";
}

TEST_F(GalleryTlsTest, RedirectsFromHttpToHttpsAndBackReachThePage) {
    WriteFile(Root() / "item.html", test::GalleryPage({Picture(2)}));
    const auto result = Cli({m_nginx->HttpUrl("/to-https"), save.Path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(FilesIn(OnlyRunFolder()) == (test::Files{{"1.png", m_pictures[1]}}));
    const auto log = m_nginx->Log(4);
    ASSERT_EQ(log.size(), 4u);
    const bool tls[] = {false, true, false, true};
    const char* requests[] = {"GET /to-https HTTP/1.1", "GET /to-http HTTP/1.1", "GET /item.html HTTP/1.1",
                              "GET /p/2 HTTP/1.1"};
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].request, requests[i]);
        EXPECT_EQ(log[i].tls, tls[i]);
    }
    // The return to the TLS listener resumes the session of the redirect.
    EXPECT_EQ(test::FullHandshakesIn(log), 1);
}

TEST_F(GalleryTlsTest, CertificateThatDoesNotHoldFailsItsPictureAndTheRunGoesOn) {
    const std::vector<std::string> pictures{Picture(1), Picture(2, 1), Picture(3, 2), Picture(4, 3),
                                            Picture(5)};
    const auto result = Cli({SavedPage(pictures), save.Path().string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const fs::path runFolder = OnlyRunFolder();
    EXPECT_TRUE(FilesIn(runFolder) == Saved({1, 5})) << "nothing saved for a refused certificate";
    std::vector<std::string> failures;
    for (const std::string& line : Lines(result.err)) {
        if (line.find(": picture ") != std::string::npos)
            failures.push_back(line);
    }
    const std::vector<std::string> expected{
        "fotomanta-cli: picture 2 of 5 (" + pictures[1] +
            "): the certificate of 127.0.0.1 is not trusted: self-signed certificate.",
        "fotomanta-cli: picture 3 of 5 (" + pictures[2] + "): the certificate of 127.0.0.1 has expired.",
        "fotomanta-cli: picture 4 of 5 (" + pictures[3] +
            "): the certificate of 127.0.0.1 names another host.",
    };
    EXPECT_EQ(failures, expected);
    EXPECT_EQ(LastLine(result.err),
              "fotomanta-cli: 2 of 5 pictures saved in " + runFolder.string() + "; 3 failed");
    for (const auto& entry : m_nginx->Log(2))
        EXPECT_EQ(entry.port, m_nginx->TlsPort(0)) << "no request reached a refused server";
}

TEST_F(GalleryTlsTest, PageWhoseCertificateDoesNotHoldEndsTheRun) {
    WriteFile(Root() / "item.html", test::GalleryPage({Picture(1)}));
    struct Case {
        const char* name;
        std::size_t listener;
        bool trustTheAuthority;
        std::string line;
    };
    const Case cases[] = {
        {"expired", 2, true, "fotomanta-cli: the certificate of 127.0.0.1 has expired."},
        // Without --cacert the system's store alone decides.
        {"not trusted by the system", 0, false,
         "fotomanta-cli: the certificate of 127.0.0.1 is not trusted: unable to get local issuer "
         "certificate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> arguments{m_nginx->HttpsUrl("/item.html", c.listener),
                                                 save.Path().string()};
        const auto result = c.trustTheAuthority
                                ? Cli(arguments)
                                : test::RunProgram({FOTOMANTA_CLI, "--gallery", arguments[0], arguments[1]});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(LastLine(result.err), c.line) << result.err;
        EXPECT_TRUE(fs::is_empty(save.Path()));
    }
}

TEST_F(GalleryTlsTest, MissingPictureThreeOfFiveGoesOn) {
    const std::vector<std::string> pictures{Picture(1), Picture(2), m_nginx->HttpsUrl("/p/none"), Picture(4),
                                            Picture(5)};
    const auto result = Cli({"--parallel-max", "1", SavedPage(pictures), save.Path().string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const fs::path runFolder = OnlyRunFolder();
    EXPECT_TRUE(FilesIn(runFolder) == Saved({1, 2, 4, 5}));
    const auto lines = Lines(result.err);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "fotomanta-cli: picture 3 of 5 (" + pictures[2] + "): HTTP/1.1 404 Not Found."),
              lines.end())
        << result.err;
    EXPECT_EQ(LastLine(result.err),
              "fotomanta-cli: 4 of 5 pictures saved in " + runFolder.string() + "; 1 failed");
    EXPECT_EQ(test::ConnectionsIn(m_nginx->Log(5)), 1) << "a 404 keeps the connection";
}

TEST_F(GalleryTlsTest, VariantsAreSavedAfterTheGalleryNumberingOn) {
    // A Tmall page: the gallery under "default", two colours around it; one colour repeats a
    // gallery picture and is saved once.
    const std::string page =
        "<html><head><meta charset=\"gbk\"></head><body><script>TShop.Setup({\"api\":{},"
        "\"propertyPics\":{\";1627207:28341;\":[\"" +
        Picture(3) + "\"],\"default\":[\"" + Picture(1) + "\",\"" + Picture(2) +
        "\"],\";1627207:28342;\":[\"" + Picture(4) + "\",\"" + Picture(1) + "\"]}});</script></body></html>";
    const fs::path saved = save.Path().parent_path() / (save.Path().filename().string() + "-tmall.html");
    WriteFile(saved, page);
    const auto plain = Cli({saved.string(), save.Path().string()});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_TRUE(FilesIn(OnlyRunFolder()) == Saved({1, 2}));
    fs::remove_all(OnlyRunFolder());

    const auto withVariants = Cli({"--variants", saved.string(), save.Path().string()});
    fs::remove(saved);
    ASSERT_EQ(withVariants.exitCode, 0) << withVariants.err;
    EXPECT_TRUE(FilesIn(OnlyRunFolder()) == Saved({1, 2, 3, 4}));
}

TEST_F(GalleryTlsTest, InterruptDuringAPictureOverTlsLeavesNoCutFile) {
    // The second picture comes at 64 KiB/s: it is still arriving when the signal comes.
    const std::string slow = PictureBytes("png", 2'000'000, 9);
    WriteFile(Root() / "slow" / "2", slow);
    const std::string page = SavedPage({Picture(1), m_nginx->HttpsUrl("/slow/2"), Picture(3)});
    test::ProgramSetup setup;
    std::thread sender;
    setup.started = [&](pid_t pid) {
        sender = std::thread([this, pid] {
            // Once the first picture is saved, the second is on its way.
            for (int i = 0; i < 3000; ++i) {
                const fs::path folder = OnlyRunFolder();
                if (!folder.empty() && fs::exists(folder / "1.jpg"))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(pid, SIGINT);
        });
    };
    // One picture at a time, so that the third waits behind the second.
    const auto result = Cli({"--parallel-max", "1", page, save.Path().string()}, setup);
    sender.join();
    EXPECT_EQ(result.exitCode, 130) << result.err;
    const fs::path runFolder = OnlyRunFolder();
    EXPECT_TRUE(FilesIn(runFolder) == Saved({1})) << "the picture still arriving has no file";
    EXPECT_EQ(LastLine(result.err),
              "fotomanta-cli: interrupted; 1 of 3 pictures saved in " + runFolder.string());
}

}  // namespace
}  // namespace fotomanta
