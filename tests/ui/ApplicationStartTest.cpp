// The program from start to end: the application, Form1 created once and shown, the loop, the
// close. Its caption and its place on a real screen are ProgramWindowTest's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "ui/Application.h"
#include "ui/TForm1.h"

namespace fotomanta {
namespace {

TEST(ApplicationStartTest, TheWindowIsShownAndClosingItEndsTheProgramWithZero) {
    char name[] = "fotomanta";
    char* argv[] = {name, nullptr};
    bool shown = false;
    int windows = 0;
    const int code = RunApplication(1, argv, [&](TForm1& form) {
        shown = form.isVisible();
        windows = static_cast<int>(QApplication::topLevelWidgets().size());
        EXPECT_FALSE(form.Edit2->text().isEmpty()) << "FormCreate ran before the window was shown";
        // Closed as the close button, Alt+F4 or the window menu close it: with no question.
        QTimer::singleShot(0, &form, [&form] { EXPECT_TRUE(form.close()); });
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(windows, 1);
}

}  // namespace
}  // namespace fotomanta

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
