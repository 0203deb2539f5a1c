// Choosing the save folder: the dialog's set-up, cancel, a choice, and nothing remembered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ModalAnswer.h"
#include "ShownWindow.h"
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
    // The first folder of the tree's top level, and whether it is shown opened.
    QString top;
    bool topExpanded = false;
    QPoint position;
    QSize size;
};

class FolderDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::ShowActive(form)); }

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
            auto* tree = dialog->findChild<QTreeView*>();
            const QModelIndex top = tree->model()->index(0, 0, tree->rootIndex());
            seen.top = tree->model()->data(top, QFileSystemModel::FilePathRole).toString();
            seen.topExpanded = tree->isExpanded(top);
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
    EXPECT_EQ(seen.top, "/") << "the tree starts at the top of the file system";
    EXPECT_TRUE(seen.topExpanded);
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

// The tree of `dialog`, its model, and the row of the folder opened in it.
struct OpenedFolder {
    QTreeView* tree = nullptr;
    QFileSystemModel* model = nullptr;
    QPersistentModelIndex index;
};

// Waits until the dialog has read `folder`, as `loaded` heard it.
bool WaitUntilRead(const QSignalSpy& loaded, const QString& folder) {
    return QTest::qWaitFor([&] {
        for (const QList<QVariant>& signal : loaded) {
            if (signal.at(0).toString() == folder)
                return true;
        }
        return false;
    });
}

// Selects `folder`, scrolls it to the bottom of the view, where its children would open out of
// sight, and opens it with the Right key, as a user does; waits until the dialog has read it.
// `whenShown` runs as soon as the opened folder's children are in the tree, before anything else
// (such as a change in a busy parent folder) can move the rows.
OpenedFolder Open(FolderDialog& dialog, const QString& folder,
                  const std::function<void(const OpenedFolder&)>& whenShown = {}) {
    OpenedFolder opened{dialog.findChild<QTreeView*>(), dialog.findChild<QFileSystemModel*>(), {}};
    QSignalSpy loaded(opened.model, &QFileSystemModel::directoryLoaded);
    EXPECT_TRUE(dialog.Select(folder));
    EXPECT_TRUE(WaitUntilRead(loaded, QFileInfo(folder).path())) << "the folder's parent was never read";
    QApplication::processEvents();
    opened.index = opened.tree->currentIndex();
    opened.tree->scrollTo(opened.index, QAbstractItemView::PositionAtBottom);
    bool shown = false;
    // Connected after the dialog's own handler, so it runs right after it.
    QObject context;
    QObject::connect(opened.model, &QFileSystemModel::directoryLoaded, &context, [&](const QString& path) {
        if (path == folder && !shown && opened.tree->isExpanded(opened.index)) {
            shown = true;
            if (whenShown)
                whenShown(opened);
        }
    });
    QTest::keyClick(opened.tree, Qt::Key_Right);
    EXPECT_TRUE(opened.tree->isExpanded(opened.index));
    if (!shown && opened.model->rowCount(opened.index) > 0 && !opened.model->canFetchMore(opened.index)) {
        // Read before it was opened: its children were there at once.
        shown = true;
        if (whenShown)
            whenShown(opened);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown; })) << "the folder was never read";
    QApplication::processEvents();
    return opened;
}

TEST_F(FolderDialogTest, OnlyFoldersAreListedSoAFileCanNeverBeConfirmed) {
    test::TempDir dir;
    std::ofstream(dir.Path() / "picture.jpg") << "x";
    std::filesystem::create_directory(dir.Path() / "sub");
    const QString path = QString::fromStdString(dir.Path().string());
    form.Edit2->setText("kept");
    ChooseWith([&](FolderDialog& dialog) {
        const OpenedFolder opened = Open(dialog, path);
        QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QStringList rows;
        // Every row a user can click: only a folder makes OK usable.
        for (int row = 0; row < opened.model->rowCount(opened.index); ++row) {
            const QModelIndex child = opened.model->index(row, 0, opened.index);
            rows << opened.model->fileName(child);
            QTest::mouseClick(opened.tree->viewport(), Qt::LeftButton, {},
                              opened.tree->visualRect(child).center());
            const QString selected = dialog.SelectedFolder();
            ASSERT_FALSE(selected.isEmpty());
            EXPECT_EQ(ok->isEnabled(), std::filesystem::is_directory(selected.toStdString()))
                << selected.toStdString();
        }
        EXPECT_EQ(rows, QStringList{"sub"}) << "files are not listed";
        EXPECT_FALSE(dialog.Select(QString::fromStdString((dir.Path() / "picture.jpg").string())));
        dialog.reject();
    });
    EXPECT_EQ(form.Edit2->text(), "kept");
}

TEST_F(FolderDialogTest, OpeningAFolderScrollsItsChildrenIntoView) {
    test::TempDir dir;
    for (const char* name : {"a", "b", "c", "d", "e"})
        std::filesystem::create_directory(dir.Path() / name);
    const QString path = QString::fromStdString(dir.Path().string());
    ChooseWith([&](FolderDialog& dialog) {
        int checks = 0;
        Open(dialog, path, [&](const OpenedFolder& opened) {
            ++checks;
            ASSERT_EQ(opened.model->rowCount(opened.index), 5);
            const QRect view = opened.tree->viewport()->rect();
            const QModelIndex last = opened.model->index(4, 0, opened.index);
            EXPECT_TRUE(view.contains(opened.tree->visualRect(opened.index)))
                << "the folder itself stays in view";
            EXPECT_TRUE(view.contains(opened.tree->visualRect(last))) << "down to its last child";
        });
        EXPECT_EQ(checks, 1);
        dialog.reject();
    });
}

}  // namespace
}  // namespace fotomanta
