#include "PhotoJpeg.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>

namespace fotomanta::bench {

std::string PhotoJpeg(std::size_t bytes) {
    int side = 256;
    std::string jpeg;
    while (jpeg.size() < bytes) {
        side = side * 9 / 8;
        QImage image(side, side * 3 / 4, QImage::Format_RGB32);
        QLinearGradient gradient(0, 0, image.width(), image.height());
        gradient.setColorAt(0, QColor(230, 220, 200));
        gradient.setColorAt(1, QColor(60, 90, 140));
        QPainter painter(&image);
        painter.fillRect(image.rect(), gradient);
        QRandomGenerator random(static_cast<quint32>(side));
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 40; ++i) {
            painter.setBrush(QColor::fromRgb(random.generate() | 0xFF000000U));
            painter.setPen(Qt::NoPen);
            const int w = random.bounded(side / 3) + 8;
            painter.drawEllipse(random.bounded(image.width()), random.bounded(image.height()), w, w * 2 / 3);
        }
        painter.end();
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grain = static_cast<int>(random.bounded(24U)) - 12;
                const QColor c = QColor::fromRgb(line[x]);
                line[x] = qRgb(std::clamp(c.red() + grain, 0, 255), std::clamp(c.green() + grain, 0, 255),
                               std::clamp(c.blue() + grain, 0, 255));
            }
        }
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 90);
        jpeg = out.toStdString();
    }
    return jpeg;
}

}  // namespace fotomanta::bench
