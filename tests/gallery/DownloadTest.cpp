// Downloads through the window against servers on 127.0.0.1: nginx with TLS and an authority
// made by the test for whole runs, the scripted server for a picture that stalls. Files are
// compared byte for byte; tiles, bar and message are checked as a person sees them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>

#include "GalleryNginxTest.h"
#include "TestPictures.h"
#include "gallery/FolderOpener.h"
#include "gallery/GalleryModel.h"
#include "support/ChildServer.h"
#include "support/FolderFiles.h"
#include "support/LoopbackNginx.h"
#include "support/RunSite.h"
#include "support/ScriptedServer.h"

namespace fotomanta::test {
namespace {

namespace fs = std::filesystem;

// The pictures nginx serves: name, bytes and the size of its preview.
struct ServedPicture {
    std::string name;
    std::string bytes;
    QSize preview;
};

std::vector<ServedPicture> FivePictures() {
    return {{"1.jpg", PictureBytes("JPEG", 640, 480, Qt::red), {128, 96}},
            {"2.png", PictureBytes("PNG", 300, 600, Qt::green), {64, 128}},
            {"3.jpg", PictureBytes("JPEG", 2000, 1500, Qt::blue), {128, 96}},
            {"4.png", PictureBytes("PNG", 100, 50, Qt::yellow), {100, 50}},
            {"5.jpg", PictureBytes("JPEG", 800, 800, Qt::magenta), {128, 128}}};
}

class HttpsDownloadTest : public GalleryNginxTest {
protected:
    void SetUp() override {
        GalleryNginxTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::vector<std::string> addresses;
        for (const ServedPicture& picture : m_pictures) {
            addresses.push_back(m_nginx->HttpsUrl("/p/" + picture.name));
            // Picture 3 is missing where the test asks for it.
            std::ofstream(Served(picture.name), std::ios::binary) << picture.bytes;
        }
        std::ofstream(m_nginx->Root() / "item.html", std::ios::binary) << SavedPageListing(addresses);
    }
    void TearDown() override {
        FolderOpener::SetOpener({});
        GalleryWindowTest::TearDown();
    }

    fs::path Served(const std::string& name) const {
        fs::create_directories(m_nginx->Root() / "p");
        return m_nginx->Root() / "p" / name;
    }
    QString PageAddress() const { return QString::fromStdString(m_nginx->HttpsUrl("/item.html")); }

    std::vector<ServedPicture> m_pictures = FivePictures();
};

TEST_F(HttpsDownloadTest, AnHttpsPageIsSavedWholeAndEachTileBecomesItsPicture) {
    ASSERT_TRUE(OpenAndWait(PageAddress()));
    ASSERT_EQ(Window().Model()->Count(), 5) << Window().MessageLabel()->text().toStdString();
    EXPECT_EQ(Window().ProgressBar()->text(), QStringLiteral("0 of 5"));
    ASSERT_TRUE(DownloadAndWait());

    Files expected;
    for (const ServedPicture& picture : m_pictures)
        expected[picture.name] = picture.bytes;
    EXPECT_EQ(FilesIn(RunFolder()), expected);
    EXPECT_EQ(RunFolder().parent_path(), saveFolder.Path());
    EXPECT_TRUE(RunFolder().filename().string().starts_with("主图"));
    EXPECT_EQ(Window().ProgressBar()->text(), QStringLiteral("5 of 5"));
    EXPECT_EQ(Window().MessageLabel()->text(), QStringLiteral("Done. Pictures saved: 5 of 5, in %1.")
                                                   .arg(QString::fromStdString(RunFolder().string())));

    const GalleryModel& model = *Window().Model();
    for (int row = 0; row < 5; ++row) {
        const ServedPicture& picture = m_pictures[static_cast<std::size_t>(row)];
        SCOPED_TRACE(picture.name);
        const QModelIndex index = model.index(row);
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString().toStdString(), picture.name);
        EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole).toString().toStdString(),
                  "Saved as " + picture.name);
        // Previews are decoded beside the run and may come just after its end.
        ASSERT_EVENTUALLY_EQ(index.data(Qt::DecorationRole).value<QPixmap>().size(), picture.preview,
                             kWindowStepMs);
    }
    // Every request named the program; a server of HTTP/1.1 alone gets the pictures over at most
    // six connections at once.
    const std::vector<NginxLogEntry> log = m_nginx->Log(6);
    ASSERT_EQ(log.size(), 6U);
    for (const NginxLogEntry& entry : log) {
        EXPECT_TRUE(entry.tls);
        EXPECT_EQ(entry.userAgent, "fotomanta/" FOTOMANTA_TEST_VERSION);
        EXPECT_EQ(entry.protocol, "HTTP/1.1");
    }
    EXPECT_LE(ConnectionsIn(log), 6);
}

TEST_F(HttpsDownloadTest, PreviewsComeBeforeDownloadWhichFetchesNoPictureAgain) {
    ASSERT_TRUE(OpenAndWait(PageAddress()));
    const GalleryModel& model = *Window().Model();
    for (int row = 0; row < 5; ++row) {
        const ServedPicture& picture = m_pictures[static_cast<std::size_t>(row)];
        SCOPED_TRACE(picture.name);
        const QModelIndex index = model.index(row);
        ASSERT_EVENTUALLY_EQ(index.data(Qt::DecorationRole).value<QPixmap>().size(), picture.preview,
                             kWindowStepMs);
        const QImage full = QImage::fromData(QByteArray::fromStdString(picture.bytes));
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(),
                  QStringLiteral("%1 · %2×%3").arg(row + 1).arg(full.width()).arg(full.height()));
        EXPECT_EQ(model.Tile(row).state, GalleryTile::State::Fetched);
        EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole).toString(),
                  QStringLiteral("Ticked; saved by Download"));
    }
    ASSERT_EVENTUALLY_TRUE(!Window().Previewing(), kWindowStepMs);
    EXPECT_TRUE(FilesIn(saveFolder.Path()).empty()) << "nothing is written before Download";
    ASSERT_EQ(m_nginx->Log(6).size(), 6U) << "the page and its five pictures";

    ASSERT_TRUE(DownloadAndWait());
    Files expected;
    for (const ServedPicture& picture : m_pictures)
        expected[picture.name] = picture.bytes;
    EXPECT_EQ(FilesIn(RunFolder()), expected);
    EXPECT_EQ(model.index(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("1.jpg"));
    // Any further request would have been logged by now: its answer came before the run ended.
    std::map<std::string, int> fetched;
    for (const NginxLogEntry& entry : m_nginx->Log(6))
        ++fetched[entry.request];
    EXPECT_EQ(fetched.size(), 6U);
    for (const auto& [path, count] : fetched)
        EXPECT_EQ(count, 1) << path;
}

TEST_F(HttpsDownloadTest, OpenFolderOpensTheRunFolderAndSaysWhenItCannot) {
    std::vector<QString> opened;
    FolderOpener::SetOpener([&](const QString& folder) {
        opened.push_back(folder);
        return true;
    });
    ASSERT_TRUE(OpenAndWait(PageAddress()));
    EXPECT_FALSE(Window().OpenFolderButton()->isEnabled()) << "nothing saved yet";
    ASSERT_TRUE(DownloadAndWait());
    ASSERT_TRUE(Window().OpenFolderButton()->isEnabled());
    QTest::mouseClick(Window().OpenFolderButton(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0].toStdString(), RunFolder().string()) << "the run folder, not the save folder";

    FolderOpener::SetOpener([](const QString&) { return false; });
    QTest::mouseClick(Window().OpenFolderButton(), Qt::LeftButton);
    EXPECT_EQ(Window().MessageLabel()->text(),
              QStringLiteral("The file manager could not be started. The pictures are in %1.")
                  .arg(QString::fromStdString(RunFolder().string())));
}

TEST_F(HttpsDownloadTest, OnlyTheTickedPicturesAreSavedNumberedInTheirOrder) {
    ASSERT_TRUE(OpenAndWait(PageAddress()));
    GalleryModel& model = *Window().Model();
    model.setData(model.index(1), Qt::Unchecked, Qt::CheckStateRole);
    model.setData(model.index(3), Qt::Unchecked, Qt::CheckStateRole);
    ASSERT_TRUE(DownloadAndWait());
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", m_pictures[0].bytes},
                                           {"2.jpg", m_pictures[2].bytes},
                                           {"3.jpg", m_pictures[4].bytes}}));
    EXPECT_EQ(Window().ProgressBar()->text(), QStringLiteral("3 of 3"));
    EXPECT_EQ(model.index(2).data(Qt::AccessibleTextRole).toString(), QStringLiteral("2.jpg"));
    // The unticked picture was fetched for its preview all the same, so that the user could judge it;
    // its preview is decoded beside the run and may land just after the run's end.
    ASSERT_EVENTUALLY_EQ(model.index(1).data(Qt::DecorationRole).value<QPixmap>().size(),
                         m_pictures[1].preview, kWindowStepMs);
    EXPECT_EQ(model.index(1).data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Not ticked; not saved"));
    EXPECT_EQ(model.index(1).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Picture 2"));
}

TEST_F(HttpsDownloadTest, AFailedPictureShowsOnItsTileAndTheRunGoesOn) {
    fs::remove(Served("3.jpg"));
    ASSERT_TRUE(OpenAndWait(PageAddress()));
    // The failure shows as soon as the preview's fetch meets it, before any Download.
    ASSERT_EVENTUALLY_EQ(Window().Model()->Tile(2).state, GalleryTile::State::Failed, kWindowStepMs);
    EXPECT_EQ(Window().Model()->index(2).data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Failed: The server has no such picture (error 404)."));
    ASSERT_TRUE(DownloadAndWait());
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", m_pictures[0].bytes},
                                           {"2.png", m_pictures[1].bytes},
                                           {"4.png", m_pictures[3].bytes},
                                           {"5.jpg", m_pictures[4].bytes}}));
    const QModelIndex third = Window().Model()->index(2);
    EXPECT_EQ(third.data(Qt::DisplayRole).toString(), QStringLiteral("3\nFailed"));
    EXPECT_EQ(third.data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Failed: The server has no such picture (error 404)."));
    EXPECT_EQ(Window().ProgressBar()->text(), QStringLiteral("5 of 5"));
    EXPECT_TRUE(Window().MessageLabel()->text().endsWith(QStringLiteral("Failed: 1; their tiles say why.")))
        << Window().MessageLabel()->text().toStdString();
    EXPECT_TRUE(Window().DetailsButton()->isVisible());
    EXPECT_TRUE(Window().DetailsText()->toPlainText().contains(QStringLiteral("404 Not Found")))
        << Window().DetailsText()->toPlainText().toStdString();
}

// Sends the head and half the body of `bytes`, then nothing until the client goes or the test ends.
void SendHalf(ScriptedConnection& c, const std::string& bytes, std::atomic<bool>& halfSent) {
    c.Send("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(bytes.size()) +
           "\r\n\r\n" + bytes.substr(0, bytes.size() / 2));
    halfSent = true;
    c.ReadRequest();
}

// A shop whose second picture fails for its preview, then stalls halfway for the download: its
// head and half its body come, then nothing.
class StallingShopTest : public GalleryWindowTest {
protected:
    void SetUp() override {
        GalleryWindowTest::SetUp();
        // The scripted site answers its connections in turn: one picture at a time.
        options.parallelMax = 1;
        m_site.Perform({[this](ScriptedConnection& c) { c.Send(Ok(m_first).bytes); },
                        [](ScriptedConnection& c) { c.Send(NotFound().bytes); },
                        [this](ScriptedConnection& c) { c.Send(Ok(m_third).bytes); },
                        [this](ScriptedConnection& c) { SendHalf(c, m_second, m_halfSent); }});
        const QString page = WritePage(
            "item.html",
            SavedPageListing({m_site.Picture("/1.jpg"), m_site.Picture("/2.jpg"), m_site.Picture("/3.jpg")}));
        ASSERT_TRUE(OpenAndWait(page));
        ASSERT_EQ(Window().Model()->Count(), 3);
        ASSERT_EVENTUALLY_TRUE(!Window().Previewing(), 60'000);
        QTest::mouseClick(Window().DownloadButton(), Qt::LeftButton);
        ASSERT_EVENTUALLY_TRUE(m_halfSent.load() && !Window().RunFolder().isEmpty(), 60'000);
        EXPECT_TRUE(Window().Busy());
        EXPECT_TRUE(Window().CancelButton()->isEnabled());
        EXPECT_FALSE(Window().PageField()->isEnabled()) << "no new page while pictures are saved";
    }

    std::string m_first = PictureBytes("JPEG", 200, 100, Qt::cyan);
    std::string m_second = PictureBytes("JPEG", 1200, 900, Qt::darkRed);
    std::string m_third = PictureBytes("PNG", 30, 40, Qt::darkBlue);
    std::atomic<bool> m_halfSent{false};
    RunSite m_site;
};

TEST_F(StallingShopTest, CancelStopsThePictureStillArrivingAndLeavesNoFileOfIt) {
    QSignalSpy settled(&Window(), &GalleryWindow::RunSettled);
    QTest::mouseClick(Window().CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(settled.wait(60'000));
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", m_first}}));
    EXPECT_EQ(Window().MessageLabel()->text(), QStringLiteral("Stopped. Pictures saved: 1 of 3, in %1.")
                                                   .arg(QString::fromStdString(RunFolder().string())));
    const GalleryModel& model = *Window().Model();
    EXPECT_EQ(model.Tile(0).state, GalleryTile::State::Saved);
    EXPECT_EQ(model.Tile(1).state, GalleryTile::State::Stopped);
    EXPECT_EQ(model.Tile(2).state, GalleryTile::State::Stopped);
    EXPECT_FALSE(Window().CancelButton()->isEnabled());
    EXPECT_TRUE(Window().DownloadButton()->isEnabled()) << "the window is ready for the next run";
    EXPECT_TRUE(Window().OpenFolderButton()->isEnabled());
}

TEST_F(StallingShopTest, ClosingTheWindowStopsTheRunAndItsThread) {
    const fs::path runFolder = RunFolder();
    ASSERT_FALSE(runFolder.empty()) << "the run folder was made before the first picture";
    EXPECT_TRUE(Window().close());
    EXPECT_FALSE(Window().RunThreadRunning());
    EXPECT_EQ(FilesIn(runFolder), (Files{{"1.jpg", m_first}}));
}

// A shop whose second picture stalls halfway while it is fetched for its preview.
class StallingPreviewTest : public GalleryWindowTest {
protected:
    void SetUp() override {
        GalleryWindowTest::SetUp();
        // The scripted site answers its connections in turn: one picture at a time.
        options.parallelMax = 1;
    }

    std::string m_first = PictureBytes("JPEG", 200, 100, Qt::cyan);
    std::string m_second = PictureBytes("JPEG", 1200, 900, Qt::darkRed);
    std::atomic<bool> m_halfSent{false};
    RunSite m_site;
};

TEST_F(StallingPreviewTest, CancelStopsTheFetchingOfThePreviewsAndDownloadFetchesTheRest) {
    const std::string third = PictureBytes("PNG", 30, 40, Qt::darkBlue);
    m_site.Perform({[this](ScriptedConnection& c) { c.Send(Ok(m_first).bytes); },
                    [this](ScriptedConnection& c) { SendHalf(c, m_second, m_halfSent); },
                    [this](ScriptedConnection& c) { c.Send(Ok(m_second).bytes); },
                    [&](ScriptedConnection& c) { c.Send(Ok(third).bytes); }});
    const QString page = WritePage(
        "item.html",
        SavedPageListing({m_site.Picture("/1.jpg"), m_site.Picture("/2.jpg"), m_site.Picture("/3.jpg")}));
    ASSERT_TRUE(OpenAndWait(page));
    ASSERT_EVENTUALLY_TRUE(m_halfSent.load(), 60'000);
    const GalleryModel& model = *Window().Model();
    ASSERT_EVENTUALLY_EQ(model.Tile(0).state, GalleryTile::State::Fetched, kWindowStepMs);
    EXPECT_FALSE(Window().Busy());
    EXPECT_TRUE(Window().Previewing());
    ASSERT_TRUE(Window().CancelButton()->isEnabled());
    EXPECT_TRUE(Window().DownloadButton()->isEnabled()) << "Download need not wait for the previews";

    QSignalSpy settled(&Window(), &GalleryWindow::PreviewsSettled);
    QTest::mouseClick(Window().CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(settled.wait(60'000));
    EXPECT_EQ(Window().MessageLabel()->text(),
              QStringLiteral("Stopped fetching the pictures. Download fetches those still missing."));
    EXPECT_EQ(model.Tile(1).state, GalleryTile::State::Found);
    EXPECT_EQ(model.Tile(2).state, GalleryTile::State::Found);
    EXPECT_FALSE(Window().CancelButton()->isEnabled());
    EXPECT_TRUE(FilesIn(saveFolder.Path()).empty()) << "no cut picture, no temporary file";

    ASSERT_TRUE(DownloadAndWait());
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", m_first}, {"2.jpg", m_second}, {"3.png", third}}));
    std::vector<std::string> paths;
    for (const RecordedRequest& request : m_site.Requests())
        paths.push_back(request.head.substr(0, request.head.find(" HTTP/")));
    EXPECT_EQ(paths, (std::vector<std::string>{"GET /1.jpg", "GET /2.jpg", "GET /2.jpg", "GET /3.jpg"}))
        << "the first picture came from the store; the stopped one again";
}

}  // namespace
}  // namespace fotomanta::test
