// The item's main video in the window: one more tile of the gallery's section, previewed by its
// cover and captioned with its length, saved as 主图视频.mp4 at Download, streamed from the server
// and never kept by the picture store; and the section headers of a 1688 offer in the shop's words.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "GalleryNginxTest.h"
#include "TestPictures.h"
#include "common/Utf.h"
#include "gallery/GalleryModel.h"
#include "gallery/PictureGrid.h"
#include "gallery/SectionHeader.h"
#include "gallery/Translations.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/RunSite.h"
#include "support/ScriptedServer.h"

namespace fotomanta::test {
namespace {

namespace fs = std::filesystem;

// What a 1688 offer page's data names.
struct Offer {
    // Addresses go into the page's JSON as they stand, so none may hold a quote or a backslash.
    // Their order in the list is the order of the gallery's tiles.
    std::vector<std::string> gallery;
    std::string option;  // the picture of the colour 红色; empty: none
    std::string description;
    std::string video;
    // Written only inside the video's object: a cover without a video leaves no trace in the page.
    std::string cover;
    // Zero or less leaves `duration` out, which makes a page that names no length.
    int seconds = 0;
};

// A 1688 offer page saved from the browser, its data handed to window.context.
std::string OfferPage(const Offer& offer) {
    std::string gallery;
    // The string is empty only before the first picture, so that one gets no comma: a and b become
    // "a","b", and an empty list leaves nothing between the square brackets.
    for (const std::string& picture : offer.gallery)
        gallery += (gallery.empty() ? "\"" : ",\"") + picture + "\"";
    // The inside of the data object, without its outer braces. The gallery is written even when it
    // has no pictures, so each optional part below can begin with a comma.
    std::string data =
        "\"gallery\":{\"fields\":{\"offerId\":612345,\"subject\":\"瑜伽袜\",\"offerImgList\":[" + gallery +
        "]}}";
    if (!offer.option.empty())
        data += ",\"sku\":{\"skuProps\":[{\"prop\":\"颜色\",\"value\":[{\"name\":\"红色\",\"imageUrl\":\"" +
                offer.option + "\"}]}]}";
    if (!offer.description.empty())
        data += ",\"description\":{\"fields\":{\"label\":\"详情描述\",\"detailUrl\":\"" + offer.description +
                "\"}}";
    if (!offer.video.empty()) {
        data += ",\"video\":{\"videoUrl\":\"" + offer.video + "\"";
        if (!offer.cover.empty())
            data += ",\"coverUrl\":\"" + offer.cover + "\"";
        if (offer.seconds > 0)
            data += ",\"duration\":" + std::to_string(offer.seconds);
        data += "}";
    }
    // The script's function returns its second argument, so window.context becomes the object
    // whose result.data holds the parts joined above. The canonical link and offerId carry the
    // same number, 612345.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>瑜伽袜 - 阿里巴巴</title>"
           "<link rel=\"canonical\" href=\"https://detail.1688.com/offer/612345.html\"></head><body><script>"
           "window.context = (function(b,d){return d})(window.contextPath, {\"result\":{\"data\":{" +
           data + "}}});</script></body></html>\n";
}

// A 1688 offer against nginx with TLS: two gallery pictures, the colour 红色, a description at its
// address, and the video with its cover and length.
class OfferVideoTest : public GalleryNginxTest {
protected:
    // A skip or a fatal failure in the base's SetUp returns only from that function, so it is
    // asked about here before m_nginx is used. The page names v/film.mp4, but no such file is
    // served yet: a test that downloads the video has to put it there.
    void SetUp() override {
        GalleryNginxTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& [name, bytes] : m_served)
            Serve(name, bytes);
        // The description is a script that assigns an object, its HTML held in a string: hence the
        // escaped quotes and the escaped slash of the closing tag. Its one picture, d1.jpg, is the
        // last of the five tiles.
        Serve("1688offer/icoss1",
              "var offer_details={\"content\":\"<p><img src=\\\"" + At("d1.jpg") + "\\\"><\\/p>\"};");
        m_page = WritePage("offer.html", OfferPage({{At("g1.jpg"), At("g2.png")},
                                                    At("red.jpg"),
                                                    At("1688offer/icoss1"),
                                                    At("v/film.mp4"),
                                                    At("cover.jpg"),
                                                    42}));
    }

    std::string At(const std::string& path) const { return m_nginx->HttpsUrl("/" + path); }
    // Makes the folders on the way, as v/ for the film, and replaces a file already there. The
    // stream is a temporary, closed at the end of its statement, so the bytes are on disk before a
    // request can ask for them.
    void Serve(const std::string& path, const std::string& bytes) const {
        const fs::path file = m_nginx->Root() / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // The requests nginx answered for `path`.
    int RequestsOf(const std::string& path) const {
        // The blanks on both sides make the whole path match: "GET /cover.jpg HTTP/1.1" counts for
        // cover.jpg, while a longer path or one with a query does not. The status is not looked
        // at, so a request answered with 404 counts too.
        int count = 0;
        for (const NginxLogEntry& entry : m_nginx->Log())
            count += entry.request.find(" /" + path + " ") != std::string::npos ? 1 : 0;
        return count;
    }

    // Kept so that the tests can compare saved files with the very bytes served. The tests read it
    // with [], which adds an empty entry for a name that is not here instead of failing.
    std::map<std::string, std::string> m_served = {
        {"g1.jpg", PictureBytes("JPEG", 640, 480, Qt::red)},
        {"g2.png", PictureBytes("PNG", 300, 600, Qt::green)},
        {"red.jpg", PictureBytes("JPEG", 800, 800, Qt::red)},
        {"d1.jpg", PictureBytes("JPEG", 750, 1000, Qt::gray)},
        {"cover.jpg", PictureBytes("JPEG", 720, 1280, Qt::darkGreen)},
    };
    QString m_page;
};

// Two gallery pictures take indices 0 and 1, so the video is tile 2, ahead of the colour's and the
// description's pictures. That makes three tiles in the first section and five in all.
TEST_F(OfferVideoTest, TheVideoIsATileOfTheGalleryWithItsCoverAndLength) {
    ASSERT_TRUE(OpenAndWait(m_page));
    const GalleryModel& model = *Window().Model();
    ASSERT_EQ(model.rowCount(), 5) << Window().MessageLabel()->text().toStdString();
    ASSERT_FALSE(model.Sections().empty());
    EXPECT_EQ(model.Sections().front().count, 3) << "the gallery's section holds the video";
    EXPECT_TRUE(Window().MessageLabel()->text().endsWith(
        QStringLiteral("\nThe gallery's last tile is the item's video, saved as 主图视频.mp4.")))
        << Window().MessageLabel()->text().toStdString();
    const GalleryTile& video = model.Tile(2);
    EXPECT_EQ(video.planned.part, PicturePart::Video);
    EXPECT_EQ(video.planned.address, Utf8ToUtf16(At("v/film.mp4")));
    EXPECT_TRUE(video.ticked);
    // The state comes while events are handled, so it is waited for. The cover alone brings the
    // tile to Fetched: no film is on the server in this test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.Tile(2).state == GalleryTile::State::Fetched; }));
    EXPECT_FALSE(model.Tile(2).preview.isNull()) << "the cover is the tile's preview";
    // The cover's own size, as made in m_served.
    EXPECT_EQ(model.Tile(2).pixels, QSize(720, 1280));
    EXPECT_EQ(model.index(2).data(Qt::DisplayRole).toString(), QStringLiteral("Video · 0:42"));
    EXPECT_EQ(model.index(2).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Video"));
    EXPECT_EQ(model.index(2).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    // Requests are counted only once no preview is under way; counted earlier, one still to come
    // would be missed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window().Previewing(); }));
    EXPECT_EQ(RequestsOf("cover.jpg"), 1);
    EXPECT_EQ(RequestsOf("v/film.mp4"), 0) << "the video is fetched at Download only";
}

// Both rounds open the same page and differ only in the bytes at the video's address. The second
// shows that the content decides: a JPEG under an .mp4 address is refused, and the gallery's
// pictures are saved all the same.
TEST_F(OfferVideoTest, DownloadSavesTheVideoWholeBesideTheGalleryOrSaysWhyNot) {
    const struct {
        const char* what;
        std::string bytes;
        bool saved;
    } cases[] = {
        {"an MP4 video of 3 MiB", Mp4Bytes(3 << 20), true},
        {"a picture where the video should be", PictureBytes("JPEG", 64, 64, Qt::black), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Serve("v/film.mp4", c.bytes);
        ASSERT_TRUE(OpenAndWait(m_page));
        ASSERT_TRUE(DownloadAndWait());
        // Names and whole contents are compared, so a file too many, a missing one or a cut one
        // each fails the check.
        Files expected = {{"1.jpg", m_served["g1.jpg"]}, {"2.png", m_served["g2.png"]}};
        if (c.saved)
            expected.emplace("主图视频.mp4", c.bytes);
        EXPECT_EQ(FilesIn(RunFolder()), expected) << "no .part file is left either";
        const GalleryModel& model = *Window().Model();
        const GalleryTile& video = model.Tile(2);
        if (c.saved) {
            EXPECT_EQ(video.state, GalleryTile::State::Saved);
            EXPECT_EQ(video.fileName, QStringLiteral("主图视频.mp4"));
            EXPECT_EQ(model.index(2).data(Qt::AccessibleTextRole).toString(), QStringLiteral("主图视频.mp4"));
        } else {
            EXPECT_EQ(video.state, GalleryTile::State::Failed);
            EXPECT_EQ(model.index(2).data(Qt::DisplayRole).toString(),
                      QStringLiteral("Video · 0:42\nFailed"));
            // The caption says only that the video failed; the reason is in the tile's details,
            // and the message counts the one failure.
            EXPECT_TRUE(video.details.contains(QStringLiteral("not an MP4 video")))
                << video.details.toStdString();
            EXPECT_TRUE(
                Window().MessageLabel()->text().endsWith(QStringLiteral("Failed: 1; their tiles say why.")))
                << Window().MessageLabel()->text().toStdString();
        }
        EXPECT_EQ(model.Tile(0).state, GalleryTile::State::Saved);
        // Comes last in the round, after the checks that read this page's tiles; the next round
        // opens the same file again.
        RemoveAllPages();
    }
}

// The film is not on the server here, yet an attempt to fetch it would still show, since
// RequestsOf counts requests whatever their answer.
TEST_F(OfferVideoTest, AnUntickedVideoIsNotFetched) {
    ASSERT_TRUE(OpenAndWait(m_page));
    ASSERT_TRUE(Window().Model()->setData(Window().Model()->index(2), Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_TRUE(DownloadAndWait());
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", m_served["g1.jpg"]}, {"2.png", m_served["g2.png"]}}));
    EXPECT_EQ(RequestsOf("v/film.mp4"), 0);
}

TEST_F(OfferVideoTest, SectionHeadersSayWhatTheOfferCallsItsParts) {
    // The colour's header is the page's own word in both rounds; the first and last headers change
    // with the window's language. The video adds no header, being part of the gallery's section.
    const struct {
        bool chinese;
        std::vector<std::string> headers;
    } cases[] = {
        {false, {"Gallery", "颜色", "Description"}},
        {true, {"主图", "颜色", "详情描述"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chinese ? "Chinese" : "English");
        std::unique_ptr<Translations> translations;
        if (c.chinese) {
            translations = std::make_unique<Translations>(
                QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
            ASSERT_TRUE(translations->Translated());
        }
        // The old window goes first, so that the one opened next is made with this round's
        // translations in place.
        window.reset();
        ASSERT_TRUE(OpenAndWait(m_page));
        ASSERT_EQ(Window().Pictures()->Headers().size(), c.headers.size());
        for (std::size_t i = 0; i < c.headers.size(); ++i)
            EXPECT_EQ(Header(static_cast<int>(i)).accessibleName().toStdString(), c.headers[i]);
        // Lets the window go before `translations`, which is destroyed at the end of the round.
        window.reset();
    }
}

// The video's caption gives its length as a clock does, where the page names one.
TEST(VideoCaptionTest, TheLengthReadsAsAClock) {
    // 725 s is 12 × 60 + 5, so 12:05; 3723 s is 3600 + 2 × 60 + 3, so 1:02:03. Minutes get a
    // leading zero only after an hour, seconds always, and 0 leaves the bare word.
    const struct {
        std::int64_t seconds;
        const char* caption;
    } cases[] = {{0, "Video"}, {42, "Video · 0:42"}, {725, "Video · 12:05"}, {3723, "Video · 1:02:03"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        ItemPage item;
        item.video = u"https://v.test/1.mp4";
        item.videoSeconds = c.seconds;
        GalleryModel model(QSize(128, 128), nullptr);
        model.SetPlan({PlannedVideo(item)}, item);
        EXPECT_EQ(model.index(0).data(Qt::DisplayRole).toString().toStdString(), c.caption);
    }
}

// Sends the head and half the body of `bytes`, then nothing until the client goes or the test ends.
void SendHalf(ScriptedConnection& c, const std::string& bytes, std::atomic<bool>& halfSent) {
    // The head promises the full length but only half follows, 524,288 of the 1,048,576 bytes in
    // the test below, so the client goes on waiting for the rest.
    c.Send("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: " + std::to_string(bytes.size()) +
           "\r\n\r\n" + bytes.substr(0, bytes.size() / 2));
    // Set after Send, so that whoever waits for it acts on a transfer already begun.
    halfSent = true;
    // Holds the reply open, so that Cancel, not an ended connection, is what stops the download.
    c.ReadRequest();
}

TEST_F(GalleryWindowTest, CancelDuringTheVideoLeavesNoFileOfIt) {
    const std::string picture = PictureBytes("JPEG", 200, 100, Qt::cyan);
    const std::string video = Mp4Bytes(1 << 20);
    std::atomic<bool> halfSent{false};
    RunSite site;
    // Two replies in order: the picture's for its preview, then the video's at Download.
    site.Perform({[&](ScriptedConnection& c) { c.Send(Ok(picture).bytes); },
                  [&](ScriptedConnection& c) { SendHalf(c, video, halfSent); }});
    // The offer has no cover, whose preview would otherwise take the reply meant for the video.
    ASSERT_TRUE(OpenAndWait(WritePage(
        "offer.html", OfferPage({{site.Picture("/1.jpg")}, {}, {}, site.Picture("/v.mp4"), {}, 0}))));
    ASSERT_EQ(Window().Model()->rowCount(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window().Previewing(); }, 60'000));
    QTest::mouseClick(Window().DownloadButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return halfSent.load(); }, 60'000));
    // Made before the click, as a spy records only what is emitted once it is connected.
    QSignalSpy settled(&Window(), &GalleryWindow::RunSettled);
    QTest::mouseClick(Window().CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(settled.wait(60'000));
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", picture}}));
    // With one picture the video is tile 1. A cancelled video counts as stopped, not failed, and
    // the picture saved before it stays.
    EXPECT_EQ(Window().Model()->Tile(1).state, GalleryTile::State::Stopped);
}

}  // namespace
}  // namespace fotomanta::test
