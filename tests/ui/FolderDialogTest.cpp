// Choosing the save folder: the dialog's set-up, cancel, a choice, and nothing remembered.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ModalAnswer.h"
#include "support/TempDir.h"
#include "ui/FolderDialog.h"
#include "ui/TForm1.h"

namespace fotomanta {
namespace {

using test::ModalAnswerer;

// What the dialog was like when it came up.
struct SeenDialog {
    QString prompt;
    QString preselected;
    bool okEnabled = true;
    bool applicationModal = false;
    QStringList buttons;
    QPoint position;
    QSize size;
};

class FolderDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // Clicks the folder button and lets `answer` work the dialog that comes up.
    SeenDialog ChooseWith(const std::function<void(FolderDialog&)>& answer) {
        SeenDialog seen;
        int dialogs = 0;
        ModalAnswerer answerer({}, [&](QWidget& widget) {
            auto* dialog = qobject_cast<FolderDialog*>(&widget);
            ASSERT_NE(dialog, nullptr);
            ++dialogs;
            seen.prompt = dialog->Prompt();
            seen.preselected = dialog->SelectedFolder();
            auto* box = dialog->findChild<QDialogButtonBox*>();
            seen.okEnabled = box->button(QDialogButtonBox::Ok)->isEnabled();
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                seen.buttons << button->text();
            seen.applicationModal = dialog->windowModality() == Qt::ApplicationModal;
            seen.position = dialog->frameGeometry().topLeft();
            seen.size = dialog->frameGeometry().size();
            answer(*dialog);
        });
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(dialogs, 1);
        return seen;
    }

    TForm1 form;
};

TEST_F(FolderDialogTest, OpensWithThePromptAndNothingPreselectedCentredOnTheScreen) {
    test::TempDir existing;
    form.Edit2->setText(QString::fromStdString(existing.Path().string()));
    const SeenDialog seen = ChooseWith([](FolderDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(seen.prompt, "请选择搜寻文件夹");
    EXPECT_TRUE(seen.preselected.isEmpty()) << "neither the save folder field nor an earlier choice";
    EXPECT_FALSE(seen.okEnabled) << "nothing to confirm until a folder is selected";
    EXPECT_TRUE(seen.applicationModal);
    EXPECT_EQ(seen.buttons.size(), 2) << "OK and Cancel, no button that makes a folder";
    const QRect screen = form.screen()->geometry();
    EXPECT_EQ(seen.position, QPoint(screen.left() + (screen.width() - seen.size.width()) / 2,
                                    screen.top() + (screen.height() - seen.size.height()) / 2));
}

TEST_F(FolderDialogTest, CancelKeepsATypedText) {
    form.Edit2->setText("typed by hand");
    ChooseWith([](FolderDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(form.Edit2->text(), "typed by hand");
    ChooseWith([](FolderDialog& dialog) { dialog.close(); });
    EXPECT_EQ(form.Edit2->text(), "typed by hand");
}

TEST_F(FolderDialogTest, AChosenFolderGoesIntoTheFieldAndIsNotRemembered) {
    test::TempDir chosen;
    const QString path = QString::fromStdString(chosen.Path().string());
    const SeenDialog first = ChooseWith([&](FolderDialog& dialog) {
        ASSERT_TRUE(dialog.Select(path));
        EXPECT_TRUE(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
        dialog.accept();
    });
    EXPECT_EQ(form.Edit2->text(), path);
    const SeenDialog second = ChooseWith([](FolderDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(second.preselected.isEmpty()) << "the dialog opens at the same place every time";
    EXPECT_EQ(form.Edit2->text(), path);
}

TEST_F(FolderDialogTest, TheTopOfTheTreeStaysAsItIs) {
    ChooseWith([](FolderDialog& dialog) {
        ASSERT_TRUE(dialog.Select("/"));
        dialog.accept();
    });
    EXPECT_EQ(form.Edit2->text(), "/") << "only a drive root such as C:\\ loses its separator";
}

TEST_F(FolderDialogTest, FilesCannotBeChosen) {
    test::TempDir dir;
    const std::filesystem::path file = dir.Path() / "picture.jpg";
    std::ofstream(file) << "x";
    form.Edit2->setText("kept");
    ChooseWith([&](FolderDialog& dialog) {
        EXPECT_FALSE(dialog.Select(QString::fromStdString(file.string())));
        dialog.accept();
    });
    EXPECT_EQ(form.Edit2->text(), "kept");
}

}  // namespace
}  // namespace fotomanta
