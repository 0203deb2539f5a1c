#include "ui/MainIcon.h"

#include <QFile>

namespace fotomanta {

QIcon MainIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 128}) {
        const QString image = QStringLiteral(":/icons/%1.png").arg(size);
        if (QFile::exists(image))
            icon.addFile(image, QSize(size, size));
    }
    return icon;
}

}  // namespace fotomanta
