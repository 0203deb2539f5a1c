/*
 * Decodes a picture at no more than a given box's size, from a file, a spilled picture or bytes in
 * memory. Each overload only sets up a reader for its source; the shared function measures, scales
 * and decodes. A picture that cannot be read gives a null image.
 */
#include "gallery/PreviewImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <limits>

#include "gallery/SpilledPictureDevice.h"

namespace fotomanta {

namespace {

QImage ReadPreview(QImageReader& reader, QSize box, QSize* pixels) {
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (pixels != nullptr)
        *pixels = QSize();
    // Without a known size no scale can be worked out, so nothing is decoded and `pixels` stays
    // invalid.
    if (!size.isValid())
        return {};
    // The reader turns the picture after scaling it; a quarter turn swaps the box's sides.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    if (turned)
        box.transpose();
    // Reports the full size as the viewer sees it: 4000x3000 with a quarter turn gives 3000x4000.
    if (pixels != nullptr)
        *pixels = turned ? size.transposed() : size;
    // Smaller pictures are never enlarged. In a 200x200 box, 4000x3000 becomes 200x150.
    if (size.width() > box.width() || size.height() > box.height()) {
        size.scale(box, Qt::KeepAspectRatio);
        // A very long strip could round to nothing: 10000x10 scales to 200x0 and is raised to
        // 200x1.
        reader.setScaledSize(size.expandedTo(QSize(1, 1)));
    }
    return reader.read();
}

}  // namespace

QImage PreviewImage(const QString& path, QSize box, QSize* pixels) {
    QImageReader reader(path);
    return ReadPreview(reader, box, pixels);
}

QImage PreviewImage(const SpilledPicture& picture, QSize box, QSize* pixels) {
    // Declared before the reader, which keeps a pointer to it, so it is destroyed after it.
    SpilledPictureDevice device(picture);
    QImageReader reader(&device);
    return ReadPreview(reader, box, pixels);
}

QImage PreviewImage(std::span<const std::uint8_t> bytes, QSize box, QSize* pixels) {
    if (pixels != nullptr)
        *pixels = QSize();
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {};
    // The run's bytes are only read while the observer call lasts; nothing is copied.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return ReadPreview(reader, box, pixels);
}

}  // namespace fotomanta
