// Message boxes: buttons, icon, the answer for each way of closing, owner, modality and focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "ModalAnswer.h"
#include "run/MessageBoxCodes.h"
#include "ui/MessageBox.h"
#include "ui/TForm1.h"

namespace fotomanta {
namespace {

using test::BoxAnswer;
using test::ModalAnswerer;

// Runs every row of the table through a real box and checks both the returned code and how the box
// looked just before it was answered.
TEST(MessageBoxTest, AnswersByButtonsAndKeys) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        BoxAnswer answer;
        int code;
    };
    // A failure box has only OK, so Esc and the close box must report kIdOk as well, where a
    // question gives kIdCancel. ClickCancel is paired with questions alone, since a failure box
    // has no such button to click.
    const Case cases[] = {
        {"question, Enter", kMbQuestion, BoxAnswer::Enter, kIdOk},
        {"question, Esc", kMbQuestion, BoxAnswer::Escape, kIdCancel},
        {"question, close box", kMbQuestion, BoxAnswer::CloseBox, kIdCancel},
        {"question, OK", kMbQuestion, BoxAnswer::ClickOk, kIdOk},
        {"question, Cancel", kMbQuestion, BoxAnswer::ClickCancel, kIdCancel},
        {"failure, Enter", kMbFailure, BoxAnswer::Enter, kIdOk},
        {"failure, Esc", kMbFailure, BoxAnswer::Escape, kIdOk},
        {"failure, close box", kMbFailure, BoxAnswer::CloseBox, kIdOk},
    };
    TForm1 form;
    form.show();
    form.activateWindow();
    // The owner check below needs the form to be the active window before the first box opens.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new answerer for each case, so Boxes()[0] is this case's box.
        ModalAnswerer answerer({c.answer});
        EXPECT_EQ(MessageBox(u"正文 text", u"标题", c.flags), c.code);
        ASSERT_EQ(answerer.Boxes().size(), 1u);
        const test::SeenBox& box = answerer.Boxes()[0];
        EXPECT_EQ(box.text, "正文 text");
        EXPECT_EQ(box.caption, "标题");
        EXPECT_TRUE(box.okIsDefault);
        EXPECT_TRUE(box.applicationModal);
        EXPECT_EQ(box.owner, &form) << "the active window owns the box";
        if (c.flags == kMbQuestion) {
            EXPECT_EQ(box.icon, QMessageBox::Information);
            // Describe() sorts the buttons by enum value, so OK comes first whatever the
            // platform's layout.
            EXPECT_EQ(box.buttons,
                      (std::vector<QMessageBox::StandardButton>{QMessageBox::Ok, QMessageBox::Cancel}));
        } else {
            EXPECT_EQ(box.icon, QMessageBox::Critical);
            EXPECT_EQ(box.buttons, (std::vector<QMessageBox::StandardButton>{QMessageBox::Ok}));
        }
    }
}

// text() returns the tags unchanged under either format, so the check of textFormat is the one
// that proves they are not rendered: Qt::AutoText would take this string for rich text.
TEST(MessageBoxTest, TextIsShownAsItStandsNeverAsMarkup) {
    TForm1 form;
    form.show();
    ModalAnswerer answerer({BoxAnswer::Enter});
    MessageBox(u"<b>not bold</b>", u"c", kMbFailure);
    ASSERT_EQ(answerer.Boxes().size(), 1u);
    EXPECT_EQ(answerer.Boxes()[0].text, "<b>not bold</b>");
    EXPECT_EQ(answerer.Boxes()[0].textFormat, Qt::PlainText);
}

TEST(MessageBoxTest, TheWindowAndItsFocusedControlGetTheFocusBack) {
    TForm1 form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Not the control that has the focus at the start, so a focus merely reset to its default
    // would be noticed.
    form.Edit2->setFocus();
    ModalAnswerer answerer({BoxAnswer::Escape});
    form.MessageBox(u"?", u"确认", kMbQuestion);
    ASSERT_EQ(answerer.Boxes().size(), 1u);
    // Activation and focus may come back through events that are still queued when the box
    // returns.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &form);
    EXPECT_EQ(QApplication::focusWidget(), form.Edit2);
}

}  // namespace
}  // namespace fotomanta
