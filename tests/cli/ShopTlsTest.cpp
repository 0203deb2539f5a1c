// fotomanta-cli --gallery on 1688 and AliExpress pages against nginx with TLS on 127.0.0.1, the
// shop's host reached by name through --resolve: 1688's description answer as a script string with
// escapes, AliExpress's as HTML, and the item's main video saved beside the gallery.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TlsCliTest.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/LoopbackNginx.h"
#include "support/TestAuthority.h"

namespace fotomanta {
namespace {

namespace fs = std::filesystem;
using test::Files;
using test::Lines;
using test::LoopbackNginx;
using test::Mp4Bytes;
using test::PictureBytes;
using test::TestAuthority;
using test::WriteFile;
using Certificate = TestAuthority::Certificate;

// SetUp starts the server and lays out /p/1.jpg to /p/3.jpg, with m_pictures[n - 1] holding the
// bytes of /p/n.jpg. The page builders write the server's port into the addresses, so they work
// only after SetUp has made m_nginx.
class ShopTlsTest : public test::TlsCliTest {
protected:
    void SetUp() override {
        TlsCliTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it is asked for here before
        // a server is started.
        if (IsSkipped())
            return;
        test::NginxSetup setup;
        setup.port = test::FreeLoopbackPort();
        const auto named = Authority().Server(Certificate::ShopHost);
        setup.tls.push_back(
            {named.certificate, named.key, test::FreeLoopbackPort(), TestAuthority::kShopHost, true});
        m_nginx = std::make_unique<LoopbackNginx>(setup);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // server.
        ASSERT_TRUE(m_nginx->Ready()) << m_nginx->ErrorLog();
        for (int n = 1; n <= 3; ++n) {
            // Pictures 1 and 3 are JPEG and picture 2 is PNG, yet each is served under a .jpg
            // name. The tests expect picture 2 saved as .png, which its address alone could not
            // give.
            m_pictures.push_back(PictureBytes(n % 2 == 1 ? "jpg" : "png", 5000, static_cast<unsigned>(n)));
            WriteFile(Root() / "p" / (std::to_string(n) + ".jpg"), m_pictures.back());
        }
    }

    // "https://shop.fotomanta.test:PORT" + path.
    std::string Named(const std::string& path) const {
        // TlsPort(0) is the one TLS entry that SetUp added. The address keeps the host name, so
        // that the certificate is checked against it and the server logs the name it was asked
        // for.
        return std::string("https://") + TestAuthority::kShopHost + ":" +
               std::to_string(m_nginx->TlsPort(0)) + path;
    }
    std::string Resolve() const {
        // Host, port and address as curl's --resolve takes them. The port must be the one in
        // Named's addresses, as an entry holds for that port only.
        return std::string(TestAuthority::kShopHost) + ":" + std::to_string(m_nginx->TlsPort(0)) +
               ":127.0.0.1";
    }
    // A 1688 offer page whose data names `gallery` (picture 1), the colour 红色 (picture 2), the
    // description and the video at their addresses.
    std::string OfferPage(const std::string& description, const std::string& video,
                          const std::string& gallery = "/p/1.jpg") {
        // The option's picture is named with a size suffix, /p/2.jpg_220x220.jpg, and the server
        // has no such file: only an address with the suffix removed finds picture 2. An empty
        // `description` or `video` leaves its address empty in the data. The arguments are pasted
        // in unescaped, so they must hold no quote or backslash.
        return SavedPageFile(
            "<link rel=\"canonical\" href=\"https://detail.1688.com/offer/612345.html\"><script>"
            "window.context = (function(b,d){return d})(window.contextPath, {\"result\":{\"data\":{"
            "\"gallery\":{\"fields\":{\"offerId\":612345,\"subject\":\"袜子\",\"offerImgList\":[\"" +
            Named(gallery) +
            "\"]}},\"sku\":{\"skuProps\":[{\"prop\":\"颜色\",\"value\":[{\"name\":\"红色\","
            "\"imageUrl\":\"" +
            Named("/p/2.jpg_220x220.jpg") +
            "\"}]}]},\"description\":{\"fields\":{"
            "\"detailUrl\":\"" +
            description + "\"}},\"video\":{\"videoUrl\":\"" + video + "\"}}}});</script>");
    }
    // An AliExpress page whose data names picture 1 and the description at its address.
    std::string AliExpressPage(const std::string& description) {
        // Only the value of data is JSON. The object around it has bare keys and a single-quoted
        // string, so the page tests that the value is taken out of the script by itself.
        return SavedPageFile("<script>window.runParams = {\n data: {\"imageModule\":{\"imagePathList\":[\"" +
                             Named("/p/1.jpg") +
                             "\"]},\"titleModule\":{\"subject\":\"Case\"},"
                             "\"descriptionModule\":{\"descriptionUrl\":\"" +
                             description + "\",\"productId\":1005}},\n csrfToken: 'x'};</script>");
    }
};

// The answer passes through two layers of escapes: \\\" in this source is \" in the served file,
// and a plain quote once the script string is read. The last picture has an empty
// data-lazyload-src, so its address has to come from src.
TEST_F(ShopTlsTest, DescriptionAnswersOfEitherShopGiveTheirPictures) {
    // 1688's answer: a script string with escaped quotes, slashes and a \u escape; a linked picture and
    // a marker behind a query left out, as on Taobao.
    WriteFile(Root() / "1688offer" / "icoss1",
              "var offer_details={\"content\":\"<p>\\u8bf4\\u660e<img src=\\\"" + Named("/p/2.jpg") +
                  "\\\"><a href=\\\"https:\\/\\/shop.test\\/\\\"><img src=\\\"" + Named("/p/3.jpg") +
                  "\\\"><\\/a><img src=\\\"" + Named("/p/3.jpg?marker") +
                  "\\\"><img data-lazyload-src=\\\"\\\" src=\\\"" + Named("/p/3.jpg") + "\\\"><\\/p>\"};");
    // Picture 3 stands before picture 2, the reverse of the 1688 answer, so the expected lists
    // show that the order is the answer's own. The case below asks for this file with a query
    // ending in .zip, which nginx leaves out when it looks for the file.
    WriteFile(Root() / "ae" / "desc.htm", "<html><body><img src=\"" + Named("/p/3.jpg") + "\"><img src=\"" +
                                              Named("/p/2.jpg") + "\"></body></html>");
    const struct {
        std::string shop;
        std::vector<std::string> pictures;
    } cases[] = {
        {"1688", {Named("/p/2.jpg"), Named("/p/3.jpg")}},
        {"aliexpress", {Named("/p/3.jpg"), Named("/p/2.jpg")}},
    };
    // One server and one log serve both cases, so the log should hold one request after the first
    // case and two after the second. A picture fetched as well would make it longer.
    std::size_t requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shop);
        // The saved page is one file: each case writes its own.
        const std::string page = c.shop == "1688"
                                     ? OfferPage(Named("/1688offer/icoss1"), "")
                                     : AliExpressPage(Named("/ae/desc.htm?productId=1005&key=a.zip"));
        const auto result = Cli({"--resolve", Resolve(), "--json", page});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto lines = Lines(result.out);
        // Checked fatally, as lines[0] below needs a line to be there.
        ASSERT_EQ(lines.size(), 1u) << result.out;
        const nlohmann::json json = nlohmann::json::parse(lines[0]);
        EXPECT_EQ(json["shop"], c.shop);
        EXPECT_EQ(json["description"].get<std::vector<std::string>>(), c.pictures);
        // Each case fetches its description alone.
        const auto log = m_nginx->Log(++requests);
        ASSERT_EQ(log.size(), requests);
        EXPECT_EQ(log.back().serverName, TestAuthority::kShopHost);
    }
}

TEST_F(ShopTlsTest, AnswerThatIsNeitherFailsTheDescriptionInWords) {
    // The file exists, so the server answers with success and only the content can make the
    // description fail.
    WriteFile(Root() / "1688offer" / "icoss2", "{\"error\": \"not found\"}");
    const std::string page = OfferPage(Named("/1688offer/icoss2"), "");
    const auto result = Cli({"--resolve", Resolve(), "--details", "--list", page});
    EXPECT_EQ(result.exitCode, 1);
    // The failed description costs the exit code but not the gallery, whose address is still
    // listed.
    EXPECT_EQ(Lines(result.out), std::vector<std::string>{Named("/p/1.jpg")});
    // The message names the saved page, not the description's address. The search stops before the
    // quoted start of the answer, which is left unchecked.
    EXPECT_NE(
        result.err.find("fotomanta-cli: the description of " + page +
                        " could not be read: the answer is not the description's page (it starts with "),
        std::string::npos)
        << result.err;
}

TEST_F(ShopTlsTest, MainVideoIsSavedWholeBesideTheGallery) {
    // Larger than the pieces it passes to the disk in, so that it arrives in several.
    const std::string video = Mp4Bytes(5u << 20);
    WriteFile(Root() / "v" / "400.mp4", video);
    const std::string page = OfferPage("", Named("/v/400.mp4"));

    // The log is counted only after the second run and must then hold three requests, so listing
    // may not fetch anything.
    const auto listed = Cli({"--resolve", Resolve(), "--video", "--list", page});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(Lines(listed.out), (std::vector<std::string>{Named("/p/1.jpg"), Named("/v/400.mp4")}));

    // --all brings the video without --video being given. The page's description address is empty,
    // so --all asks for no description and the log stays at three requests.
    const auto saved = Cli({"--resolve", Resolve(), "--all", page, save.Path().string()});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    // The option's picture goes into a folder named after its group, and the video gets a fixed
    // name instead of the 400.mp4 of its address.
    EXPECT_EQ(test::FilesUnder(OnlyRunFolder()),
              (Files{{"1.jpg", m_pictures[0]}, {"颜色/红色.png", m_pictures[1]}, {"主图视频.mp4", video}}));
    // The two pictures, then the video.
    const auto log = m_nginx->Log(3);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.back().request, "GET /v/400.mp4 HTTP/1.1");
    EXPECT_EQ(log.back().serverName, TestAuthority::kShopHost);

    // Without --video, or --all, no video is fetched.
    fs::remove_all(OnlyRunFolder());
    // The earlier run's folder had to go first, since OnlyRunFolder counts on a single entry in
    // the save folder. Without --variants or --all the option's picture stays away too.
    const auto pictures = Cli({"--resolve", Resolve(), page, save.Path().string()});
    ASSERT_EQ(pictures.exitCode, 0) << pictures.err;
    EXPECT_EQ(test::FilesUnder(OnlyRunFolder()), (Files{{"1.jpg", m_pictures[0]}}));
}

// 1688's gallery shows the options' pictures too: each is fetched once and saved under both names.
TEST_F(ShopTlsTest, OptionPictureThatTheGalleryShowsIsFetchedOnce) {
    // The gallery names /p/2.jpg and the option /p/2.jpg_220x220.jpg. They are one address only
    // once the size suffix is removed, so the comparison has to come after that.
    const std::string page = OfferPage("", "", "/p/2.jpg");
    const auto saved = Cli({"--resolve", Resolve(), "--variants", page, save.Path().string()});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    // Both files hold the same bytes from the one request, and both take .png from a picture
    // served as .jpg.
    EXPECT_EQ(test::FilesUnder(OnlyRunFolder()),
              (Files{{"1.png", m_pictures[1]}, {"颜色/红色.png", m_pictures[1]}}));
    const auto log = m_nginx->Log(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].request, "GET /p/2.jpg HTTP/1.1");
}

// The address ends in .mp4 in all three cases, so the refusal has to rest on the bytes received.
// The gallery picture is kept although the run ends with exit code 1.
TEST_F(ShopTlsTest, VideoThatIsNoMp4LeavesNoFileAndIsTold) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a web page", "<html><body>slider check</body></html>"},
        {"a picture, large", PictureBytes("jpg", 3u << 20, 9)},
        {"an empty body", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same served file, so the address stays the same and only the
        // body changes.
        WriteFile(Root() / "v" / "bad.mp4", c.bytes);
        const std::string page = OfferPage("", Named("/v/bad.mp4"));
        const auto result = Cli({"--resolve", Resolve(), "--video", page, save.Path().string()});
        // These checks are not fatal, so that the loop still reaches the removal of the run folder
        // at its end. A folder left over would be a second entry for the next case's
        // OnlyRunFolder.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(test::FilesUnder(OnlyRunFolder()), (Files{{"1.jpg", m_pictures[0]}}))
            << "neither the video nor its temporary file";
        EXPECT_EQ(test::LastLine(result.err), "fotomanta-cli: the video of " + page +
                                                  " could not be saved: the answer is not an MP4 video.")
            << result.err;
        fs::remove_all(OnlyRunFolder());
    }
}

}  // namespace
}  // namespace fotomanta
