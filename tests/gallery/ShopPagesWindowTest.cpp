// The real 1688 and AliExpress pages in the window, typed or dropped as a Taobao page is: their pictures and
// descriptions served over TLS by nginx on 127.0.0.1 under the shops' own server names, which the
// window's lookup seam sends there, with a certificate of the test's authority for those names.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DropOn.h"
#include "GalleryFixture.h"
#include "TestPictures.h"
#include "gallery/GalleryModel.h"
#include "gallery/PictureGrid.h"
#include "gallery/SectionHeader.h"
#include "support/FolderFiles.h"
#include "support/LoopbackNginx.h"
#include "support/TestAuthority.h"

namespace fotomanta::test {
namespace {

namespace fs = std::filesystem;

// 127.0.0.1 at `port`, as a lookup answers.
SocketAddress Loopback(std::uint16_t port) {
    SocketAddress address;
    sockaddr_in inet{};
    inet.sin_family = AF_INET;
    inet.sin_port = htons(port);
    inet.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::memcpy(&address.storage, &inet, sizeof inet);
    address.family = AF_INET;
    address.protocol = IPPROTO_TCP;
    address.length = sizeof inet;
    return address;
}

class ShopPagesWindowTest : public GalleryWindowTest {
protected:
    void SetUp() override {
        GalleryWindowTest::SetUp();
        if (!fs::exists(LoopbackNginx::kProgram))
            GTEST_SKIP() << LoopbackNginx::kProgram << " is not installed";
        NginxSetup setup;
        // Every picture of the pages is one picture made by the test.
        setup.serverDirectives = "    location ~ \\.jpg$ { try_files /picture.jpg =404; }\n";
        const auto identity = m_authority.Server(TestAuthority::Certificate::ShopServers);
        setup.tls.push_back({identity.certificate, identity.key, 0});
        m_nginx = std::make_unique<LoopbackNginx>(setup);
        ASSERT_TRUE(m_nginx->Ready()) << m_nginx->ErrorLog();
        options.extraAuthorityFile = m_authority.AuthorityFile().string();
        options.lookup = [port = m_nginx->TlsPort()](const std::string& host, std::uint16_t) {
            const auto& names = TestAuthority::kShopServers;
            if (std::find(std::begin(names), std::end(names), host) == std::end(names))
                return std::vector<SocketAddress>{};
            return std::vector<SocketAddress>{Loopback(port)};
        };
        WriteFile(m_nginx->Root() / "picture.jpg", m_picture);
        // The description answers at the addresses the pages name: 1688's a script string, with
        // its escapes, AliExpress's plain HTML.
        WriteFile(
            m_nginx->Root() / "1688offer" / "icoss3467382834d6c537f06e19a9e2",
            "var offer_details={\"content\":\"<p><img src=\\\"https:\\/\\/cbu01.alicdn.com\\/img\\/ibank\\/"
            "desc-1.jpg\\\"><\\/p>\"};");
        WriteFile(m_nginx->Root() / "product/description/pc/v2/iw_IL/desc.htm",
                  "<html><body><img src=\"https://ae01.alicdn.com/kf/desc-1.jpg\"></body></html>");
    }

    const TestAuthority m_authority;
    std::unique_ptr<LoopbackNginx> m_nginx;
    std::string m_picture = PictureBytes("JPEG", 400, 300, Qt::darkYellow);
};

TEST_F(ShopPagesWindowTest, TheRealPagesShowAndSaveTheirWholeItem) {
    const struct {
        const char* page;
        std::vector<std::string> headers;
        std::vector<int> counts;
        std::string optionFolder;
        bool dropped;  // on the grid, as a file manager drops it; else typed in the page field
    } cases[] = {
        {"1688-2025-yoga-socks-excerpt.html", {"Gallery", "颜色", "Description"}, {13, 8, 1}, "颜色", false},
        {"aliexpress-2020-iphone-se.html", {"Gallery", "צבע", "Description"}, {5, 4, 1}, "צבע", true},
    };
    Window().Pictures()->OptionPicturesBox()->setChecked(true);
    Window().Pictures()->DescriptionPicturesBox()->setChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const QString page =
            QStringLiteral(FOTOMANTA_FIXTURES_DIR "/real-pages/") + QString::fromUtf8(c.page);
        if (c.dropped) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(page)});
            QSignalSpy settled(&Window(), &GalleryWindow::PageSettled);
            ASSERT_TRUE(Drop(Window().Grid()->viewport(), data));
            ASSERT_TRUE(settled.wait(60'000));
        } else {
            ASSERT_TRUE(OpenAndWait(page));
        }
        const GalleryModel& model = *Window().Model();
        ASSERT_EQ(model.Sections().size(), c.headers.size()) << Window().MessageLabel()->text().toStdString();
        for (std::size_t i = 0; i < c.headers.size(); ++i) {
            EXPECT_EQ(Header(static_cast<int>(i)).accessibleName().toStdString(), c.headers[i]);
            EXPECT_EQ(model.Sections()[i].count, c.counts[i]);
        }
        // Previews are decoded beside the run, so a tile may get its preview after the fetching ended.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (Window().Previewing())
                    return false;
                for (int row = 0; row < model.rowCount(); ++row) {
                    if (model.Tile(row).state == GalleryTile::State::Found)
                        return false;
                }
                return true;
            },
            60'000));
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.Tile(row).state, GalleryTile::State::Fetched)
                << row << ": " << model.Tile(row).details.toStdString();
        ASSERT_TRUE(DownloadAndWait());
        const Files files = FilesUnder(RunFolder());
        EXPECT_EQ(files.size(), static_cast<std::size_t>(c.counts[0] + c.counts[1] + c.counts[2]));
        EXPECT_EQ(files.count("1.jpg"), 1U);
        EXPECT_EQ(files.count("详情/1.jpg"), 1U);
        EXPECT_EQ(
            std::count_if(files.begin(), files.end(),
                          [&](const auto& file) { return file.first.starts_with(c.optionFolder + "/"); }),
            c.counts[1]);
        RemoveAllPages();
    }
}

}  // namespace
}  // namespace fotomanta::test
