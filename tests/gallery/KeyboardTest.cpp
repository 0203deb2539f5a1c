// The window without a mouse: Tab reaches every control, each button has its own mnemonic, and
// Alt with it presses the button.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include "GalleryFixture.h"
#include "TestPictures.h"
#include "gallery/GalleryModel.h"
#include "gallery/PictureGrid.h"
#include "gallery/SaveFolderDialog.h"
#include "gallery/SectionHeader.h"

namespace fotomanta::test {
namespace {

class KeyboardTest : public GalleryWindowTest {};

TEST_F(KeyboardTest, TabReachesEveryEnabledControlInTurn) {
    const QString page = WritePage("item.html", SavedPageListing({"http://127.0.0.1:9/1.jpg"}));
    ASSERT_TRUE(OpenAndWait(page));
    GalleryWindow& gallery = Window();
    // Cancel is enabled while the picture is fetched for its preview.
    ASSERT_EVENTUALLY_TRUE(!gallery.Previewing(), kWindowStepMs);
    gallery.PageField()->setFocus();
    ASSERT_EVENTUALLY_TRUE(gallery.PageField()->hasFocus(), kWindowStepMs);
    std::vector<QWidget*> visited;
    for (int i = 0; i < 12; ++i) {
        visited.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const std::vector<QWidget*> expected = {gallery.PageField(),
                                            gallery.OpenSavedPageButton(),
                                            gallery.Pictures()->Headers()[0]->Tick(),
                                            gallery.Grid(),
                                            gallery.OptionPicturesBox(),
                                            gallery.DescriptionPicturesBox(),
                                            gallery.SaveFolderField(),
                                            gallery.ChangeButton(),
                                            gallery.DownloadButton(),
                                            gallery.PageField()};
    EXPECT_EQ(std::vector<QWidget*>(visited.begin(), visited.begin() + 10), expected)
        << "Cancel and Open folder are disabled until a run needs them";
    // The disabled ones take the focus as soon as they are enabled.
    for (QWidget* control :
         {static_cast<QWidget*>(gallery.CancelButton()), static_cast<QWidget*>(gallery.OpenFolderButton()),
          static_cast<QWidget*>(gallery.DetailsButton())})
        EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus) << control->accessibleName().toStdString();
    EXPECT_FALSE(gallery.ProgressBar()->focusPolicy() & Qt::TabFocus);
}

TEST_F(KeyboardTest, EveryButtonHasAMnemonicOfItsOwn) {
    GalleryWindow& gallery = Window();
    QSet<QChar> keys;
    // The window's buttons sit in its rooms; a field's clear button has no text to carry one.
    for (QAbstractButton* button : gallery.findChildren<QAbstractButton*>()) {
        const QString text = button->text();
        if (text.isEmpty())
            continue;
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        ASSERT_GE(amp, 0) << text.toStdString();
        const QChar key = text.at(amp + 1).toLower();
        EXPECT_FALSE(keys.contains(key)) << text.toStdString();
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 8);
}

TEST_F(KeyboardTest, AltAndTheMnemonicPressesTheButton) {
    const QString page = WritePage("item.html", SavedPageListing({"http://127.0.0.1:9/1.jpg"}));
    ASSERT_TRUE(OpenAndWait(page));
    SaveFolderDialog::SetNextAnswer(QStringLiteral("/chosen/by/keyboard"));
    QTest::keyClick(&Window(), Qt::Key_H, Qt::AltModifier);
    // A mnemonic presses its button as a click does, shown pressed for a moment first.
    ASSERT_EVENTUALLY_EQ(Window().SaveFolderField()->text(), QStringLiteral("/chosen/by/keyboard"),
                         kWindowStepMs);
    QTest::keyClick(&Window(), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(Window().PageField()->hasFocus()) << "the label's mnemonic goes to its field";
}

}  // namespace
}  // namespace fotomanta::test
