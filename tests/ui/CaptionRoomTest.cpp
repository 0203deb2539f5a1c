// The room a caption needs in a window manager's title bar, and the boxes that make it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "ui/CaptionRoom.h"
#include "ui/CaptionedMessageBox.h"

namespace fotomanta {
namespace {

TEST(CaptionRoomTest, TheTextTheIconAndButtonsOnBothSidesAndTheFramesSides) {
    struct Case {
        const char* name;
        int textWidth;
        std::optional<WindowFrame> told;
        int room;
    };
    const WindowFrame assumed = AssumedFrame(24);
    const Case cases[] = {
        // openbox's default theme: a border of 1, the bar and its separator 19 below it.
        {"openbox", 70, WindowFrame{1, 20, 1, 1}, 70 + 6 * 20 + 1 + 1},
        {"a taller bar, as on a dense screen", 140, WindowFrame{2, 40, 2, 2}, 140 + 6 * 40 + 2 + 2},
        {"a frame told with wide sides", 70, WindowFrame{8, 30, 6, 8}, 70 + 6 * 30 + 8 + 6},
        {"nothing told", 70, std::nullopt, 70 + 6 * 24 + 4 + 4},
        {"no window manager: no frame", 70, WindowFrame{0, 0, 0, 0}, 70 + 6 * 24 + 4 + 4},
        {"a frame without a title bar", 70, WindowFrame{2, 2, 2, 2}, 70 + 6 * 24 + 4 + 4},
        {"an empty caption still has the buttons", 0, WindowFrame{1, 20, 1, 1}, 6 * 20 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaptionRoom(c.textWidth, FrameForCaption(c.told, assumed)), c.room);
    }
}

// The width at which Qt shows a message box of `text`, with or without room for its caption.
template <class Box>
int ShownWidth(Box& box) {
    int width = 0;
    QTimer::singleShot(0, &box, [&] {
        width = box.width();
        box.done(0);
    });
    box.exec();
    return width;
}

TEST(CaptionedMessageBoxTest, WidensABoxOnlyWhereItsCaptionDoesNotFit) {
    struct Case {
        const char* name;
        QString caption;
        QString text;
        bool widened;
    };
    const Case cases[] = {
        {"the completion question", "确认", "图片下载完毕，是否打开", false},
        {"a long message", "fotomanta", "HTTP/1.1 503 Service Temporarily Unavailable.", false},
        {"an empty message", "fotomanta", "", true},
        {"a short message under a long caption", QString(40, 'W'), "I/O error 183.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMessageBox plain(QMessageBox::Critical, c.caption, c.text, QMessageBox::Ok);
        CaptionedMessageBox captioned(QMessageBox::Critical, c.caption, c.text, nullptr);
        captioned.addButton(QMessageBox::Ok);
        const int designed = ShownWidth(plain);
        const int shown = ShownWidth(captioned);
        if (c.widened) {
            EXPECT_GT(captioned.CaptionWidth(), designed);
            EXPECT_EQ(shown, captioned.CaptionWidth());
        } else {
            EXPECT_GE(designed, captioned.CaptionWidth());
            EXPECT_EQ(shown, designed) << "the designed size, where the caption fits";
        }
    }
}

}  // namespace
}  // namespace fotomanta
