// What the window keeps between two starts: its size and place, and the last save folder; a
// first start proposes the desktop's Pictures folder, else the home folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include "GalleryFixture.h"
#include "gallery/GallerySettings.h"
#include "gallery/SaveFolderDialog.h"
#include "support/TempDir.h"

namespace fotomanta::test {
namespace {

TEST(GallerySettingsTest, SizePlaceAndSaveFolderSurviveARestart) {
    ClearGallerySettings();
    const TempDir chosen;
    const QString folder = QString::fromStdString(chosen.Path().string());
    QRect placed;
    {
        GalleryWindow first;
        first.setGeometry(120, 90, 1010, 707);
        first.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
        placed = first.geometry();
        SaveFolderDialog::SetNextAnswer(folder);
        QTest::mouseClick(first.ChangeButton(), Qt::LeftButton);
        EXPECT_EQ(first.SaveFolderField()->text(), folder);
        first.close();
    }
    GalleryWindow second;
    EXPECT_EQ(second.geometry().size(), placed.size()) << "restored before it is shown";
    EXPECT_EQ(second.geometry().topLeft(), placed.topLeft());
    EXPECT_EQ(second.SaveFolderField()->text(), folder);
    ClearGallerySettings();
}

TEST(GallerySettingsTest, ACancelledFolderDialogKeepsTheFolder) {
    ClearGallerySettings();
    GalleryWindow window;
    const QString before = window.SaveFolderField()->text();
    SaveFolderDialog::SetNextAnswer(std::nullopt);
    QTest::mouseClick(window.ChangeButton(), Qt::LeftButton);
    EXPECT_EQ(window.SaveFolderField()->text(), before);
}

TEST(GallerySettingsTest, AFirstStartProposesPicturesElseHome) {
    ClearGallerySettings();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(pictures.startsWith(QDir::homePath() + "/"))
        << "the tests' own home: " << pictures.toStdString();
    ASSERT_TRUE(QDir::homePath().startsWith(QDir::tempPath())) << "never the user's own Pictures";
    QDir(pictures).removeRecursively();
    EXPECT_EQ(GallerySettings::SaveFolder(), QDir::homePath()) << "no Pictures folder: home";
    ASSERT_TRUE(QDir().mkpath(pictures));
    EXPECT_EQ(GallerySettings::SaveFolder(), pictures);
    EXPECT_EQ(GalleryWindow().SaveFolderField()->text(), pictures);
    QDir(pictures).removeRecursively();
}

}  // namespace
}  // namespace fotomanta::test
