#pragma once

#include <QApplication>
#include <QListWidget>

#include "gallery/GalleryWindow.h"
#include "gallery/PageListView.h"

namespace fotomanta::bench {

// Takes every page off the window's list, so that the next page opened is read anew and a
// download saves it alone.
inline void RemovePages(GalleryWindow& window) {
    const QListWidget& rows = *window.Pages()->List();
    while (rows.count() > 0)
        window.RemovePage(rows.item(0)->data(Qt::UserRole).toULongLong());
    QApplication::processEvents();
}

}  // namespace fotomanta::bench
