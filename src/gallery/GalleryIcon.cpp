/*
 * Builds one QIcon from five embedded PNG files, 16 to 128 pixels square.
 */
#include "gallery/GalleryIcon.h"

namespace fotomanta {

QIcon GalleryIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 128})
        icon.addFile(QStringLiteral(":/gallery-icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace fotomanta
