// Previews are scaled as they are decoded, to the tile with the picture's proportions; a full-size
// picture is never decoded, so a large one costs no more than its preview.
#include <gtest/gtest.h>

#include <QImageReader>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "QtPrinting.h"
#include "TestPictures.h"
#include "gallery/PreviewImage.h"
#include "gallery/PreviewPool.h"
#include "run/PictureStore.h"
#include "support/TempDir.h"

namespace fotomanta::test {
namespace {

std::span<const std::uint8_t> Bytes(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

TEST(PreviewImageTest, ScalesIntoTheTileKeepingProportions) {
    const struct {
        const char* format;
        int width, height;
        QSize preview;
    } cases[] = {
        {"JPEG", 1600, 1200, {128, 96}},
        {"JPEG", 600, 1800, {42, 128}},
        {"PNG", 400, 400, {128, 128}},
        {"PNG", 90, 60, {90, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.width << "x" << c.height);
        const QImage preview =
            PreviewImage(Bytes(PictureBytes(c.format, c.width, c.height, Qt::red)), {128, 128});
        EXPECT_EQ(preview.size(), c.preview);
    }
}

TEST(PreviewImageTest, ALargeJpegIsNeverDecodedAtFullSize) {
    // 4000 x 3000 pixels take 48 MB decoded; the reader may hand out only 8 MB here.
    const std::string bytes = PictureBytes("JPEG", 4000, 3000, Qt::blue);
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(8);
    const QImage preview = PreviewImage(Bytes(bytes), {128, 128});
    QImageReader::setAllocationLimit(limit);
    EXPECT_EQ(preview.size(), QSize(128, 96));
}

TEST(PreviewImageTest, APictureReadBackFromItsFileGivesTheSamePreview) {
    const TempDir folder;
    const std::string bytes = PictureBytes("JPEG", 1600, 900, Qt::darkGreen);
    const std::filesystem::path path = folder.Path() / "1.jpg";
    std::ofstream(path, std::ios::binary) << bytes;
    const QImage fromFile = PreviewImage(QString::fromStdString(path.string()), {128, 128});
    EXPECT_EQ(fromFile.size(), QSize(128, 72));
    EXPECT_EQ(fromFile, PreviewImage(Bytes(bytes), {128, 128}));
    EXPECT_TRUE(
        PreviewImage(QString::fromStdString((folder.Path() / "missing.jpg").string()), {128, 128}).isNull());
}

TEST(PreviewImageTest, APictureReadInPlaceFromTheStoresTemporaryFileGivesTheSamePreview) {
    const TempDir spill;
    // Nothing in memory: every picture lies in the file, each after the one before.
    PictureStore store(0);
    store.SetSpillFolder(spill.Path().u16string());
    const struct {
        const char* format;
        int width, height;
    } cases[] = {{"JPEG", 1600, 900}, {"PNG", 400, 300}, {"JPEG", 90, 60}};
    std::vector<std::string> pictures;
    for (const auto& c : cases) {
        pictures.push_back(PictureBytes(c.format, c.width, c.height, Qt::darkCyan));
        store.Put(std::u16string(1, static_cast<char16_t>(u'a' + pictures.size())), Bytes(pictures.back()));
    }
    ASSERT_EQ(store.MemoryBytes(), 0U);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(testing::Message()
                     << cases[i].format << " " << cases[i].width << "x" << cases[i].height);
        const std::optional<SpilledPicture> spilled =
            store.Spilled(std::u16string(1, static_cast<char16_t>(u'a' + i + 1)));
        ASSERT_TRUE(spilled.has_value());
        QSize pixels, inMemoryPixels;
        const QImage fromFile = PreviewImage(*spilled, {128, 128}, &pixels);
        const QImage inMemory = PreviewImage(Bytes(pictures[i]), {128, 128}, &inMemoryPixels);
        EXPECT_FALSE(fromFile.isNull());
        EXPECT_EQ(fromFile, inMemory);
        EXPECT_EQ(pixels, QSize(cases[i].width, cases[i].height));
        EXPECT_EQ(pixels, inMemoryPixels);
    }
}

TEST(PreviewPoolTest, ASpilledPictureIsDecodedInPlaceOnAPoolThreadAfterTheStoreForgotIt) {
    const TempDir spill;
    PictureStore store(0);
    store.SetSpillFolder(spill.Path().u16string());
    const std::string bytes = PictureBytes("JPEG", 1600, 900, Qt::darkMagenta);
    store.Put(u"a", Bytes(bytes));
    std::optional<SpilledPicture> spilled = store.Spilled(u"a");
    ASSERT_TRUE(spilled.has_value());
    QImage preview;
    QSize pixels;
    {
        // No room for copies: the picture is read where it lies or not at all.
        PreviewPool pool({128, 128}, 2, 0);
        pool.Decode(std::move(*spilled), [&](const QImage& image, QSize size) {
            preview = image;
            pixels = size;
        });
        spilled.reset();
        // As Cancel does while the decoder may still be reading.
        store.ForgetSpilled();
        pool.Wait();
    }
    EXPECT_EQ(preview, PreviewImage(Bytes(bytes), {128, 128}));
    EXPECT_EQ(pixels, QSize(1600, 900));
}

TEST(PreviewImageTest, BytesThatAreNoPictureGiveNoPreview) {
    EXPECT_TRUE(PreviewImage(Bytes("<html>not a picture</html>"), {128, 128}).isNull());
    EXPECT_TRUE(PreviewImage(std::span<const std::uint8_t>(), {128, 128}).isNull());
    const std::string cut = PictureBytes("PNG", 300, 300, Qt::green).substr(0, 40);
    EXPECT_TRUE(PreviewImage(Bytes(cut), {128, 128}).isNull());
    const TempDir spill;
    PictureStore store(0);
    store.SetSpillFolder(spill.Path().u16string());
    store.Put(u"page", Bytes("<html>not a picture</html>"));
    store.Put(u"cut", Bytes(cut));
    for (const char16_t* address : {u"page", u"cut"}) {
        const std::optional<SpilledPicture> spilled = store.Spilled(address);
        ASSERT_TRUE(spilled.has_value());
        QSize pixels(1, 1);
        EXPECT_TRUE(PreviewImage(*spilled, {128, 128}, &pixels).isNull());
        EXPECT_FALSE(pixels.isValid());
    }
}

}  // namespace
}  // namespace fotomanta::test
