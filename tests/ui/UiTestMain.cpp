// The window's tests share one application object, as the program does.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "ui/Application.h"

int main(int argc, char** argv) {
    // The tests need no display; a developer may still watch them on one.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fotomanta::Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
