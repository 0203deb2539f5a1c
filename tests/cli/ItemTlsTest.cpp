// fotomanta-cli --gallery --details against nginx with TLS on 127.0.0.1 and an authority made when
// the test runs: the description answer fetched over https in GBK and in UTF-8, with escaped
// quotes, a linked picture and a marker left out, and an answer that is no description.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "RunProgram.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/ItemPages.h"
#include "support/LoopbackNginx.h"
#include "support/TempDir.h"
#include "support/TestAuthority.h"

namespace fotomanta {
namespace {

namespace fs = std::filesystem;
using test::Files;
using test::LastLine;
using test::Lines;
using test::LoopbackNginx;
using test::PictureBytes;
using test::TestAuthority;
using Certificate = TestAuthority::Certificate;
using test::WriteFile;

// The files under `folder`, each by its path inside it.
Files TreeOf(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = test::ReadFile(entry.path());
    }
    return files;
}

class ItemTlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_authority = std::make_unique<TestAuthority>(); }
    static void TearDownTestSuite() { s_authority.reset(); }

    void SetUp() override {
        if (::access(LoopbackNginx::kProgram, X_OK) != 0)
            GTEST_SKIP() << LoopbackNginx::kProgram << " is not installed";
        test::NginxSetup setup;
        setup.port = test::FreeLoopbackPort();
        // Listener 0 answers for 127.0.0.1, listener 1 for the shop's name only, on IPv4 and IPv6.
        const auto address = s_authority->Server(Certificate::Valid);
        setup.tls.push_back({address.certificate, address.key, test::FreeLoopbackPort()});
        const auto named = s_authority->Server(Certificate::ShopHost);
        setup.tls.push_back(
            {named.certificate, named.key, test::FreeLoopbackPort(), TestAuthority::kShopHost, true});
        setup.serverDirectives = "    types { image/jpeg jpg; application/javascript desc; }\n";
        m_nginx = std::make_unique<LoopbackNginx>(setup);
        ASSERT_TRUE(m_nginx->Ready()) << m_nginx->ErrorLog();
        for (int n = 1; n <= 4; ++n) {
            m_pictures.push_back(PictureBytes(n % 2 == 1 ? "jpg" : "png", 5000, static_cast<unsigned>(n)));
            WriteFile(Root() / "p" / std::to_string(n), m_pictures.back());
        }
    }

    fs::path Root() const { return m_nginx->Root(); }
    std::string Picture(int n) const { return m_nginx->HttpsUrl("/p/" + std::to_string(n)); }
    // The description answer: `html` as the script statement, in `bytes` already encoded, at a path
    // named the way the shop names it, with `lang` as the charset; gives its address.
    std::string Description(const std::string& lang, const std::string& statement) {
        const std::string file = "/i4/600/TB1.desc|var^desc;sign^c128;lang^" + lang + ";t^1594189090";
        WriteFile(Root() / file.substr(1), statement);
        return m_nginx->HttpsUrl(DescriptionPath(lang));
    }
    static std::string DescriptionPath(const std::string& lang) {
        return "/i4/600/TB1.desc%7Cvar%5Edesc%3Bsign%5Ec128%3Blang%5E" + lang + "%3Bt%5E1594189090";
    }
    // "https://shop.fotomanta.test:PORT" of the named listener.
    std::string NamedOrigin() const {
        return std::string("https://") + TestAuthority::kShopHost + ":" + std::to_string(m_nginx->TlsPort(1));
    }
    std::string SavedPage(const test::ItemPageParts& parts) {
        const fs::path path = m_files.Path() / "item.html";
        WriteFile(path, test::ItemPageText(parts));
        return path.string();
    }
    test::ProgramResult Cli(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(),
                         {FOTOMANTA_CLI, "--gallery", "--cacert", s_authority->AuthorityFile().string()});
        return test::RunProgram(arguments);
    }
    fs::path OnlyRunFolder() const {
        std::vector<fs::path> folders(fs::directory_iterator(save.Path()), {});
        return folders.size() == 1 ? folders[0] : fs::path();
    }
    // A description's HTML: picture 2 and 3 of the shop (3 as a placeholder's lazy address), a
    // picture inside a link, a 1-pixel marker with a query, and text with a quote.
    std::string DescriptionHtml(const std::string& words) const {
        return "<p>" + words + " it's <img src=\"" + Picture(2) + "\"></p>" +
               "<a href=\"https://shop.test/x\"><img src=\"" + Picture(4) + "\"></a><img src=\"" +
               Picture(4) + "?p=marker\">" +
               "<img src=\"//img.alicdn.com/tps/spaceball.gif\" data-ks-lazyload=\"" + Picture(3) + "\">";
    }

    static std::unique_ptr<TestAuthority> s_authority;
    std::unique_ptr<LoopbackNginx> m_nginx;
    std::vector<std::string> m_pictures;
    test::TempDir save;

private:
    test::TempDir m_files;
};

std::unique_ptr<TestAuthority> ItemTlsTest::s_authority;

TEST_F(ItemTlsTest, DescriptionAnswerInEitherCharsetGivesItsPicturesInOrder) {
    struct Case {
        const char* lang;
        std::string words;  // "说明" in the answer's charset
    };
    const Case cases[] = {{"gbk", "\xCB\xB5\xC3\xF7"}, {"utf-8", "说明"}};
    std::size_t requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::string address =
            Description(c.lang, test::DescriptionAnswerText(DescriptionHtml(c.words)));
        const std::string page = SavedPage({"1", "t", {Picture(1)}, {}, {}, address});
        const auto listed = Cli({"--details", "--list", page});
        ASSERT_EQ(listed.exitCode, 0) << listed.err;
        EXPECT_EQ(Lines(listed.out), (std::vector<std::string>{Picture(1), Picture(2), Picture(3)}));
        const auto log = m_nginx->Log(++requests);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().request, "GET " + address.substr(address.find("/i4/")) + " HTTP/1.1")
            << "the path goes out exactly as written";
    }

    const auto saved = Cli(
        {"--all",
         SavedPage({"1",
                    "t",
                    {Picture(1)},
                    {},
                    {},
                    Description("gbk", test::DescriptionAnswerText(DescriptionHtml("\xCB\xB5\xC3\xF7")))}),
         save.Path().string()});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(
        TreeOf(OnlyRunFolder()),
        (Files{{"1.jpg", m_pictures[0]}, {"详情/1.png", m_pictures[1]}, {"详情/2.jpg", m_pictures[2]}}));
    EXPECT_NE(saved.err.find("fotomanta-cli: no option pictures on "), std::string::npos) << saved.err;
}

TEST_F(ItemTlsTest, AnswerThatIsNoDescriptionFailsItInWordsAndTheRestIsSaved) {
    const std::string address = Description("gbk", "<html><body>slider check</body></html>");
    const std::string page =
        SavedPage({"1", "t", {Picture(1)}, {{"颜色分类", {{"红色", Picture(2)}}}}, {}, address});
    const auto result = Cli({"--all", page, save.Path().string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(TreeOf(OnlyRunFolder()),
              (Files{{"1.jpg", m_pictures[0]}, {"颜色分类/红色.png", m_pictures[1]}}));
    const std::string start = "fotomanta-cli: the description of " + page + " could not be read: ";
    const auto lines = Lines(result.err);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.rfind(start, 0) == 0; }),
              1)
        << result.err;
    EXPECT_EQ(LastLine(result.out), OnlyRunFolder().string());
}

TEST_F(ItemTlsTest, DescriptionHostReachedByNameThroughResolve) {
    // The page and its description name the shop's host; --resolve dials it on this machine, while
    // the certificate (issued for the name only) is checked against the name and SNI carries it.
    Description("gbk", test::DescriptionAnswerText(DescriptionHtml("\xCB\xB5\xC3\xF7")));
    const std::string address = NamedOrigin() + DescriptionPath("gbk");
    const std::string page = SavedPage({"1", "t", {Picture(1)}, {}, {}, address});
    const std::string port = std::to_string(m_nginx->TlsPort(1));
    struct Case {
        const char* what;
        std::string resolve;
        const char* client;
    };
    const Case cases[] = {
        {"IPv4", std::string(TestAuthority::kShopHost) + ":" + port + ":127.0.0.1", "127.0.0.1"},
        {"IPv6 in brackets", std::string(TestAuthority::kShopHost) + ":" + port + ":[::1]", "::1"},
    };
    std::size_t requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = Cli({"--resolve", c.resolve, "--details", "--list", page});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(Lines(result.out), (std::vector<std::string>{Picture(1), Picture(2), Picture(3)}));
        const auto log = m_nginx->Log(++requests);
        ASSERT_EQ(log.size(), requests);
        EXPECT_EQ(log.back().port, m_nginx->TlsPort(1));
        EXPECT_EQ(log.back().serverName, TestAuthority::kShopHost);
        EXPECT_EQ(log.back().host, TestAuthority::kShopHost);
        EXPECT_EQ(log.back().client, c.client);
    }
}

}  // namespace
}  // namespace fotomanta
