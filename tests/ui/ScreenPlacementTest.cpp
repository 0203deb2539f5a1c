// Where windows go: the main window at its designed place where it fits, else just inside the
// free area; the folder picker centred on its monitor.
#include <gtest/gtest.h>

#include "ui/CentredOn.h"
#include "ui/PlaceOnScreen.h"

namespace fotomanta {
namespace {

TEST(PlaceOnScreenTest, TheDesignedPlaceWhereTheWindowFitsElseJustInside) {
    struct Case {
        const char* name;
        QSize size;
        QRect available;
        QPoint placed;
    };
    const Case cases[] = {
        {"fits", {720, 448}, {0, 0, 1280, 800}, {192, 114}},
        {"fits to the pixel", {720, 448}, {0, 0, 912, 562}, {192, 114}},
        {"one pixel too far right and down", {720, 448}, {0, 0, 911, 561}, {191, 113}},
        {"scaled by 2 on 1600 x 1000", {720, 448}, {0, 0, 800, 500}, {80, 52}},
        {"a panel above and to the left", {720, 448}, {250, 150, 1030, 650}, {250, 150}},
        {"a second screen to the right", {720, 448}, {1280, 0, 1920, 1080}, {1280, 114}},
        {"larger than the area keeps to its top left", {720, 448}, {10, 20, 640, 400}, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint placed = PlaceOnScreen({192, 114}, c.size, c.available);
        EXPECT_EQ(placed.x(), c.placed.x());
        EXPECT_EQ(placed.y(), c.placed.y());
    }
}

TEST(CentredOnTest, HalvesAreRoundedTowardZero) {
    struct Case {
        const char* name;
        QRect monitor;
        QSize size;
        QPoint placed;
    };
    const Case cases[] = {
        {"even differences", {0, 0, 1280, 800}, {360, 420}, {460, 190}},
        {"odd differences", {0, 0, 1280, 800}, {361, 423}, {459, 188}},
        {"a monitor to the right and below", {1280, 200, 1920, 1080}, {361, 421}, {1280 + 779, 200 + 329}},
        {"larger than the monitor by an odd amount", {0, 0, 800, 600}, {803, 605}, {-1, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint placed = CentredOn(c.monitor, c.size);
        EXPECT_EQ(placed.x(), c.placed.x());
        EXPECT_EQ(placed.y(), c.placed.y());
    }
}

}  // namespace
}  // namespace fotomanta
