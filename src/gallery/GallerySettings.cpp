/*
 * Reads and writes the window's remembered values through a short-lived QSettings object per call,
 * so no state is held here and the methods can be called in any order. A value never stored, or a
 * folder stored as empty text, falls back to a default.
 */
#include "gallery/GallerySettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace fotomanta {
namespace {

// Stored values are found by these names, so renaming a key makes users lose what they kept under
// it.
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kSaveFolderKey = QStringLiteral("run/saveFolder");
const QString kPageFolderKey = QStringLiteral("run/pageFolder");
const QString kShowOptionsKey = QStringLiteral("grid/showOptions");
const QString kShowDescriptionKey = QStringLiteral("grid/showDescription");

// QSettings cannot be copied; returning it works because the object is built directly in the
// caller. It writes pending changes when it is destroyed.
QSettings Settings() {
    return QSettings(QStringLiteral("Fotomanta"), QStringLiteral("fotomanta-gallery"));
}

}  // namespace

QByteArray GallerySettings::WindowGeometry() {
    return Settings().value(kGeometryKey).toByteArray();
}

void GallerySettings::SetWindowGeometry(const QByteArray& geometry) {
    Settings().setValue(kGeometryKey, geometry);
}

// The default is worked out on each call and not stored, so it follows a moved Pictures folder
// until a folder is chosen.
QString GallerySettings::SaveFolder() {
    const QString folder = Settings().value(kSaveFolderKey).toString();
    return folder.isEmpty() ? DefaultSaveFolder() : folder;
}

void GallerySettings::SetSaveFolder(const QString& folder) {
    Settings().setValue(kSaveFolderKey, folder);
}

QString GallerySettings::PageFolder() {
    const QString folder = Settings().value(kPageFolderKey).toString();
    return folder.isEmpty() ? QDir::homePath() : folder;
}

void GallerySettings::SetPageFolder(const QString& folder) {
    Settings().setValue(kPageFolderKey, folder);
}

bool GallerySettings::ShowOptions() {
    return Settings().value(kShowOptionsKey, false).toBool();
}

void GallerySettings::SetShowOptions(bool show) {
    Settings().setValue(kShowOptionsKey, show);
}

bool GallerySettings::ShowDescription() {
    return Settings().value(kShowDescriptionKey, false).toBool();
}

void GallerySettings::SetShowDescription(bool show) {
    Settings().setValue(kShowDescriptionKey, show);
}

QString GallerySettings::DefaultSaveFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The platform may name a Pictures folder that does not exist, hence the test on disk.
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return QDir::toNativeSeparators(pictures);
    return QDir::toNativeSeparators(QDir::homePath());
}

}  // namespace fotomanta
