#include "ui/MainIcon.h"

namespace fotomanta {

QIcon MainIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 128})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace fotomanta
