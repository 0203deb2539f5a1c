// The window against nginx offering HTTP/2 on 127.0.0.1: an item's pictures come as streams of one
// connection for the previews, Download fetches only what the store lacks, and Cancel stops every
// stream in flight, leaving whole pictures only.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "GalleryNginxTest.h"
#include "TestPictures.h"
#include "Waits.h"
#include "gallery/GalleryModel.h"
#include "support/FolderFiles.h"
#include "support/LoopbackNginx.h"

namespace fotomanta::test {
namespace {

namespace fs = std::filesystem;

// nginx over HTTP/2 serving an item of `small` quick pictures followed by `large` ones that its
// rate limit keeps arriving for seconds.
class Http2WindowTest : public GalleryNginxTest {
protected:
    Http2WindowTest() {
        offerHttp2 = true;
        nginxDirectives = "limit_rate 256k;";
    }

    void Serve(int small, int large) {
        std::vector<std::string> addresses;
        fs::create_directories(m_nginx->Root() / "p");
        for (int n = 1; n <= small + large; ++n) {
            const std::string name = std::to_string(n) + ".jpg";
            std::string bytes = PictureBytes("JPEG", 40 + n, 30, QColor::fromHsv(n * 20 % 360, 200, 200));
            // Bytes after the picture's end leave it a picture and make it slow to come.
            if (n > small)
                bytes.append(std::size_t{2} << 20, '\0');
            std::ofstream(m_nginx->Root() / "p" / name, std::ios::binary) << bytes;
            addresses.push_back(m_nginx->HttpsUrl("/p/" + name));
            m_pictures[name] = bytes;
        }
        std::ofstream(m_nginx->Root() / "item.html", std::ios::binary) << SavedPageListing(addresses);
    }
    QString PageAddress() const { return QString::fromStdString(m_nginx->HttpsUrl("/item.html")); }
    Files Only(int first, int last) const {
        Files files;
        for (int n = first; n <= last; ++n) {
            const std::string name = std::to_string(n) + ".jpg";
            files[name] = m_pictures.at(name);
        }
        return files;
    }

    // True when tiles `first` to `last` - 1 are all in `state`.
    static bool AllIn(const GalleryModel& model, int first, int last, GalleryTile::State state) {
        for (int row = first; row < last; ++row) {
            if (model.Tile(row).state != state)
                return false;
        }
        return true;
    }

    Files m_pictures;
};

TEST_F(Http2WindowTest, PreviewsComeAsStreamsOfOneConnectionAndDownloadFetchesNoneAgain) {
    if (IsSkipped())
        return;
    nginxDirectives.clear();
    Serve(12, 0);
    ASSERT_TRUE(OpenAndWait(PageAddress()));
    ASSERT_EQ(Window().Model()->Count(), 12);
    const GalleryModel& model = *Window().Model();
    ASSERT_EVENTUALLY_TRUE(AllIn(model, 0, 12, GalleryTile::State::Fetched), 60'000);
    ASSERT_EVENTUALLY_TRUE(!Window().Previewing(), 60'000);
    ASSERT_TRUE(DownloadAndWait());
    EXPECT_EQ(FilesIn(RunFolder()), m_pictures);

    const std::vector<NginxLogEntry> log = m_nginx->Log(13);
    std::vector<NginxLogEntry> pictures;
    std::map<std::string, int> fetched;
    for (const NginxLogEntry& entry : log) {
        ++fetched[entry.request];
        if (entry.request.find("/p/") != std::string::npos)
            pictures.push_back(entry);
    }
    ASSERT_EQ(pictures.size(), 12U);
    for (const NginxLogEntry& entry : pictures)
        EXPECT_EQ(entry.protocol, "HTTP/2.0") << entry.request;
    EXPECT_EQ(ConnectionsIn(pictures), 1) << "the item's pictures are streams of one connection";
    EXPECT_EQ(fetched.size(), 13U) << "the page and its twelve pictures";
    for (const auto& [request, count] : fetched)
        EXPECT_EQ(count, 1) << request << " was fetched again";
}

TEST_F(Http2WindowTest, CancelStopsEveryStreamInFlightAndLeavesWholePicturesOnly) {
    if (IsSkipped())
        return;
    Serve(4, 4);
    ASSERT_TRUE(OpenAndWait(PageAddress()));
    ASSERT_EQ(Window().Model()->Count(), 8);
    const GalleryModel& model = *Window().Model();
    ASSERT_EVENTUALLY_TRUE(AllIn(model, 0, 4, GalleryTile::State::Fetched), 60'000);

    // The large pictures are still arriving: Cancel stops all of their streams at once.
    ASSERT_TRUE(Window().Previewing());
    QSignalSpy previewsSettled(&Window(), &GalleryWindow::PreviewsSettled);
    QTest::mouseClick(Window().CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(previewsSettled.wait(60'000));
    for (int row = 4; row < 8; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(model.Tile(row).state, GalleryTile::State::Found);
    }
    EXPECT_TRUE(FilesIn(saveFolder.Path()).empty()) << "no cut picture, no temporary file";

    // Download saves the kept pictures at once and fetches the rest; Cancel stops those streams.
    QSignalSpy runSettled(&Window(), &GalleryWindow::RunSettled);
    QTest::mouseClick(Window().DownloadButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY_TRUE(AllIn(model, 0, 4, GalleryTile::State::Saved), 60'000);
    ASSERT_TRUE(Window().CancelButton()->isEnabled()) << "Cancel is offered for the run after a stop";
    QTest::mouseClick(Window().CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(runSettled.wait(60'000));
    EXPECT_TRUE(FilesIn(RunFolder()) == Only(1, 4)) << "the stopped pictures leave no file";
    for (int row = 4; row < 8; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(model.Tile(row).state, GalleryTile::State::Stopped);
    }
}

}  // namespace
}  // namespace fotomanta::test
