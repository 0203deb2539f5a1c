// The gallery window's tests share one application object, as the program does, and keep their
// settings in a folder of their own that goes when they end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>

#include "support/TempDir.h"

int main(int argc, char** argv) {
    // The tests need no display; a developer may still watch them on one.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A home of their own: the desktop's folders (Pictures among them) and the settings are the
    // tests' to make and remove.
    const fotomanta::test::TempDir home;
    ::setenv("HOME", home.Path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.Path() / ".config").c_str(), 1);
    ::unsetenv("XDG_PICTURES_DIR");
    const fotomanta::test::TempDir settings;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(settings.Path()));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(settings.Path()));
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
