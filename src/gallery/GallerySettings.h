#pragma once

#include <QByteArray>
#include <QString>

namespace fotomanta {

// What the gallery window keeps between starts, in the desktop's settings for
// "Fotomanta/fotomanta-gallery": its geometry, the last save folder and the parts of an item shown. The
// designed window reads none of it.
class GallerySettings {
public:
    // The window's saved geometry; empty before the first close.
    static QByteArray WindowGeometry();
    // Keeps the window's geometry.
    static void SetWindowGeometry(const QByteArray& geometry);
    // The last save folder, else the desktop's Pictures folder, else the home folder.
    static QString SaveFolder();
    // Keeps the save folder.
    static void SetSaveFolder(const QString& folder);
    // The folder the saved-page dialog opens in: the last one a page was opened from, else home.
    static QString PageFolder();
    // Keeps the folder of the last opened page.
    static void SetPageFolder(const QString& folder);
    // Whether the option pictures are shown; not before the user asks for them.
    static bool ShowOptions();
    // Keeps whether the option pictures are shown.
    static void SetShowOptions(bool show);
    // Whether the description's pictures are shown; not before the user asks for them.
    static bool ShowDescription();
    // Keeps whether the description's pictures are shown.
    static void SetShowDescription(bool show);
    // The save folder a first start proposes: Pictures where the desktop has one, else home.
    static QString DefaultSaveFolder();
};

}  // namespace fotomanta
