// The failure display: every failure that escapes a handler is shown once, under the title.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <new>
#include <stdexcept>

#include "ModalAnswer.h"
#include "ShownWindow.h"
#include "common/Abort.h"
#include "common/Error.h"
#include "support/RunSite.h"
#include "support/TempDir.h"
#include "ui/FailureDisplay.h"
#include "ui/TForm1.h"

namespace fotomanta {
namespace {

using test::BoxAnswer;
using test::ModalAnswerer;

// The title that this test program's file name gives: the caption of every failure box.
const QString kTitle = "ui_tests";

// A window whose runs fail, after the page is fetched, with what the clock throws.
class FailingRun : public test::ShopWindowTest {
protected:
    // Clicks the start button with a run whose clock throws `failure`; gives the boxes shown.
    std::vector<test::SeenBox> ClickFailingWith(const std::function<void()>& failure) {
        site.Answer({test::Ok(test::ItemPageWith({}, site.Picture("/decoy.jpg")), "text/html")});
        RunOptions options;
        options.localTime = [failure]() -> TimeOfDay {
            failure();
            return {};
        };
        form.SetRunOptions(std::move(options));
        ModalAnswerer answerer({BoxAnswer::Enter});
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QApplication::processEvents();
        return answerer.Boxes();
    }
};

// The full-stop rule itself is FailureDisplayText's; here it is wired to the box, once with a
// stop added and once without.
TEST_F(FailingRun, TheMessageIsShownOnceWithTheFullStopRuleUnderTheTitle) {
    struct Case {
        std::u16string message;
        QString shown;
    };
    const Case cases[] = {
        {u"I/O error 183", "I/O error 183."},
        {u"Connection Closed Gracefully.", "Connection Closed Gracefully."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        const std::vector<test::SeenBox> boxes = ClickFailingWith([&] { throw Error(c.message); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.shown);
        EXPECT_EQ(boxes[0].caption, kTitle);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        EXPECT_EQ(boxes[0].buttons, (std::vector<QMessageBox::StandardButton>{QMessageBox::Ok}));
        EXPECT_TRUE(boxes[0].applicationModal);
    }
}

TEST_F(FailingRun, FailuresOfEveryKindShowTheirMessageOnly) {
    struct Case {
        const char* name;
        std::function<void()> failure;
        std::vector<QString> shown;
    };
    const Case cases[] = {
        {"abort", [] { throw Abort(); }, {}},
        {"allocation", [] { throw std::bad_alloc(); }, {"Out of memory."}},
        {"array too long", [] { throw std::bad_array_new_length(); }, {"Out of memory."}},
        {"library", [] { throw std::runtime_error("磁盘 on fire"); }, {"磁盘 on fire."}},
        {"library, not UTF-8", [] { throw std::out_of_range("bad \xFF byte"); }, {"bad \uFFFD byte."}},
        {"not a failure of ours", [] { throw 42; }, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> shown;
        for (const test::SeenBox& box : ClickFailingWith(c.failure))
            shown.push_back(box.text);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(FailingRun, TheWindowIsUsableAfterwardsAndTheNextClickRunsAgain) {
    ClickFailingWith([] { throw Error(u"first"); });
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(QApplication::activeWindow(), &form);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    form.Edit1->clear();
    ModalAnswerer answerer({BoxAnswer::Enter});
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_EQ(answerer.Boxes().size(), 1u);
    EXPECT_EQ(answerer.Boxes()[0].text, "请先添加淘宝地址!!") << "a new run started";
}

TEST(FailureDisplayTest, AFailureOfFormCreateIsShownAndTheWindowStillOpens) {
    ModalAnswerer answerer({BoxAnswer::Enter});
    TForm1 form([](TForm1&) { throw Error(u"no current folder"); });
    ASSERT_EQ(answerer.Boxes().size(), 1u);
    EXPECT_EQ(answerer.Boxes()[0].text, "no current folder.");
    EXPECT_EQ(answerer.Boxes()[0].caption, kTitle);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.Edit2->text().isEmpty());
}

// An object whose own event handling fails, past every handler's guard.
class ThrowingObject : public QObject {
protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw Error(u"escaped a handler");
        return QObject::event(event);
    }
};

TEST(FailureDisplayTest, TheApplicationCatchesWhatSlipsPastAHandler) {
    ThrowingObject object;
    ModalAnswerer answerer({BoxAnswer::Enter});
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&object, QEvent::User);
    ASSERT_EQ(answerer.Boxes().size(), 1u);
    EXPECT_EQ(answerer.Boxes()[0].text, "escaped a handler.");
}

TEST(FailureDisplayTest, TheGrabIsReleasedWhenAFailureIsShown) {
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.grabMouse();
    RunGuarded([] {});
    EXPECT_EQ(QWidget::mouseGrabber(), &window) << "a handler that ends well leaves the grab";
    ModalAnswerer answerer({BoxAnswer::Enter});
    RunGuarded([] { throw Error(u"grabbed"); });
    EXPECT_EQ(answerer.Boxes().size(), 1u);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // Let go first, also for a silent abort that shows nothing.
    window.grabMouse();
    window.grabKeyboard();
    RunGuarded([] { throw Abort(); });
    EXPECT_EQ(answerer.Boxes().size(), 1u);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
}

}  // namespace
}  // namespace fotomanta
