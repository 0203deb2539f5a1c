// The start state and the keyboard: focus, tab order, Enter and Space.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "ModalAnswer.h"
#include "ShownWindow.h"
#include "ui/LinkListBox.h"
#include "ui/ProgressBar.h"
#include "ui/TForm1.h"

namespace fotomanta {
namespace {

using test::BoxAnswer;
using test::ModalAnswerer;

// GoogleTest builds a new fixture for each test, so text typed and focus moved in one test never
// reach the next.
class KeyboardTest : public ::testing::Test {
protected:
    // QApplication::focusWidget() is null while no window of the application is active, so a
    // window that fails to activate ends the test here, before its body runs.
    void SetUp() override { ASSERT_TRUE(test::ShowActive(form)); }

    QWidget* Focused() const { return QApplication::focusWidget(); }

    TForm1 form;
};

TEST_F(KeyboardTest, StartState) {
    EXPECT_EQ(Focused(), form.Button1);
    EXPECT_TRUE(form.Edit1->text().isEmpty());
    EXPECT_EQ(form.Edit2->text().toStdString(), std::filesystem::current_path().string());
    EXPECT_EQ(form.ProgressBar2->Position(), 0);
    EXPECT_EQ(form.ProgressBar2->Max(), 8);
    EXPECT_EQ(form.ListBox1->Count(), 0);
    EXPECT_FALSE(form.ListBox1->isVisible());
    EXPECT_EQ(form.Memo1->toPlainText().count('\n'), 5);
}

// Focus starts on Button1, so the first Tab lands on Edit1; five steps over four inputs prove the
// wrap. The way back then starts from Edit1, which is why its first stop is Button1.
TEST_F(KeyboardTest, TabGoesRoundTheFourInputsAndShiftTabBack) {
    const std::vector<QWidget*> order{form.Edit1, form.Edit2, form.Memo1, form.Button1, form.Edit1};
    for (QWidget* next : order) {
        // The key goes to whatever has the focus now, so each step depends on the one before.
        QTest::keyClick(Focused(), Qt::Key_Tab);
        EXPECT_EQ(Focused(), next) << next->objectName().toStdString();
    }
    const std::vector<QWidget*> back{form.Button1, form.Memo1, form.Edit2, form.Edit1, form.Button1};
    for (QWidget* previous : back) {
        QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(Focused(), previous);
    }
}

TEST_F(KeyboardTest, EnterAndSpaceOnTheStartButtonStartARun) {
    // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
    // tried.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        // The previous round left the focus in Edit1.
        form.Button1->setFocus();
        QSignalSpy clicks(form.Button1, &QPushButton::clicked);
        // With the address empty, a run shows its reminder and gives the focus to the address.
        ModalAnswerer answerer({BoxAnswer::Enter});
        QTest::keyClick(form.Button1, key);
        EXPECT_EQ(clicks.count(), 1);
        ASSERT_EQ(answerer.Boxes().size(), 1u);
        EXPECT_EQ(answerer.Boxes()[0].text, "请先添加淘宝地址!!");
        EXPECT_EQ(answerer.Boxes()[0].caption, "提醒");
        EXPECT_EQ(form.focusWidget(), form.Edit1);
    }
}

TEST_F(KeyboardTest, EnterInTheEditsStartsNothing) {
    QSignalSpy clicks(form.Button1, &QPushButton::clicked);
    // Expected to stay idle: if a run did start, its reminder would be closed and recorded here
    // instead of blocking the test.
    ModalAnswerer answerer({BoxAnswer::Enter});
    for (QLineEdit* edit : {form.Edit1, form.Edit2}) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Enter);
        EXPECT_EQ(Focused(), edit);
    }
    // Lets anything the keys have queued run before the counts are read.
    QApplication::processEvents();
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(answerer.Boxes().empty());
}

TEST_F(KeyboardTest, EnterInTheNotesMakesANewLineAndTabLeavesThem) {
    form.Memo1->setFocus();
    // Typing has to happen at the very end for the text to finish with "\nx".
    form.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(form.Memo1, Qt::Key_Return);
    QTest::keyClicks(form.Memo1, "x");
    EXPECT_TRUE(form.Memo1->toPlainText().endsWith("\nx"));
    QTest::keyClick(form.Memo1, Qt::Key_Tab);
    EXPECT_EQ(Focused(), form.Button1);
    EXPECT_FALSE(form.Memo1->toPlainText().contains('\t'));
}

TEST_F(KeyboardTest, TheFolderButtonNeverTakesTheFocus) {
    form.Edit1->setFocus();
    int dialogs = 0;
    // The dialog is no QMessageBox, so it reaches this handler and the list of answers can stay
    // empty.
    ModalAnswerer answerer({}, [&](QWidget& dialog) {
        ++dialogs;
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form.focusWidget(), form.Edit1);
}

}  // namespace
}  // namespace fotomanta
