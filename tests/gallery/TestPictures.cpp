#include "TestPictures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace fotomanta::test {

std::string PictureBytes(const char* format, int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(0, height / 3, width, height / 3, colour.darker());
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

std::string SavedPageListing(const std::vector<std::string>& pictures) {
    std::string list;
    for (const std::string& picture : pictures)
        list += (list.empty() ? "\"" : ",\"") + picture + "\"";
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>item</title>\n"
           "<script>\nvar g_config = {\n    itemId : '1',\n    auctionImages    : [" +
           list + "]\n};\n</script></head>\n<body><ul id=\"J_UlThumb\"></ul></body></html>\n";
}

}  // namespace fotomanta::test
