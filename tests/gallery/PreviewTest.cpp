// Previews are scaled as they are decoded, to the tile with the picture's proportions; a full-size
// picture is never decoded, so a large one costs no more than its preview.
#include <gtest/gtest.h>

#include <QImageReader>
#include <filesystem>
#include <fstream>

#include "QtPrinting.h"
#include "TestPictures.h"
#include "gallery/PreviewImage.h"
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

TEST(PreviewImageTest, BytesThatAreNoPictureGiveNoPreview) {
    EXPECT_TRUE(PreviewImage(Bytes("<html>not a picture</html>"), {128, 128}).isNull());
    EXPECT_TRUE(PreviewImage(std::span<const std::uint8_t>(), {128, 128}).isNull());
    const std::string cut = PictureBytes("PNG", 300, 300, Qt::green).substr(0, 40);
    EXPECT_TRUE(PreviewImage(Bytes(cut), {128, 128}).isNull());
}

}  // namespace
}  // namespace fotomanta::test
