// The bar's limiting rules, read back from the wrapper and from the widget it drives, and the fill
// that is on the screen after every change while nothing else runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <limits>

#include "support/ProgressCases.h"
#include "ui/ProgressBar.h"

namespace fotomanta {
namespace {

using test::ProgressOperation;
using test::SetMax;
using test::SetPosition;
using test::StepPosition;

TEST(ProgressBarTest, PositionsAreLimitedToTheRangeAndTheWidgetFollows) {
    for (const test::ProgressCase& c : test::ProgressCases()) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        ProgressBar bar(&parent);
        std::vector<std::int32_t> positions;
        for (const ProgressOperation& operation : c.operations) {
            test::Perform(bar, operation);
            positions.push_back(bar.Position());
            // The widget holds exactly the limited values, never a reset or busy state.
            EXPECT_EQ(bar.value(), bar.Position());
            EXPECT_EQ(bar.minimum(), 0);
            EXPECT_GT(bar.maximum(), bar.minimum()) << "a 0..0 range would make it a busy indicator";
        }
        EXPECT_EQ(positions, c.positions);
        EXPECT_EQ(bar.Max(), c.max);
        EXPECT_EQ(bar.value() == bar.maximum(), c.max > 0 && bar.Position() == c.max)
            << "full at the maximum";
        if (c.max == 0)
            EXPECT_EQ(bar.value(), 0) << "an empty range shows no fill";
        else
            EXPECT_EQ(bar.maximum(), c.max);
        EXPECT_FALSE(bar.isTextVisible());
        EXPECT_EQ(bar.orientation(), Qt::Horizontal);
    }
}

// A shown bar of the window's size, and what its window shows of it.
class ProgressBarPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(468, 37);
        bar.setGeometry(10, 10, 448, 17);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        empty = Painted();
    }

    // The bar as it stands in the window's backing store: what was last painted, not a fresh
    // rendering.
    QImage Painted() const {
        return window.screen()
            ->grabWindow(window.winId(), bar.x(), bar.y(), bar.width(), bar.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The bar as it would be painted now for its stored values.
    QImage Fresh() { return window.grab(bar.geometry()).toImage().convertToFormat(QImage::Format_RGB32); }

    // How far from the left the fill reaches along the bar's middle row: the columns up to the
    // last one that differs from the empty bar.
    int Extent(const QImage& image) const {
        const int row = image.height() / 2;
        for (int x = image.width() - 1; x >= 0; --x) {
            if (image.pixel(x, row) != empty.pixel(x, row))
                return x + 1;
        }
        return 0;
    }

    QWidget window;
    ProgressBar bar{&window};
    QImage empty;
};

TEST_F(ProgressBarPaintTest, EveryChangeIsOnTheScreenAtOnceWithTheFillOfItsValue) {
    constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
    const auto steps = [](std::int32_t max) {
        std::vector<ProgressOperation> operations{SetMax{max}};
        for (std::int32_t i = 0; i < max; ++i)
            operations.emplace_back(StepPosition{});
        return operations;
    };
    struct Case {
        const char* name;
        std::vector<ProgressOperation> operations;
    };
    const Case cases[] = {
        {"single steps on 0..3", steps(3)},
        {"single steps on 0..100", steps(100)},
        {"single steps on 0..1000", steps(1000)},
        {"jumps on 0..2^31-1",
         {SetMax{kLargest}, SetPosition{1}, SetPosition{1 << 30}, SetPosition{kLargest - 1},
          SetPosition{kLargest}, SetPosition{kLargest / 3}, SetPosition{0}}},
        {"a lowered max", {SetPosition{5}, SetMax{3}, SetMax{100}, SetPosition{60}, SetMax{80}}},
        {"a raised max with the same value", {SetPosition{4}, SetMax{16}, SetMax{100}, SetMax{101}}},
        {"0..0", {SetPosition{5}, SetMax{0}, SetPosition{3}, SetMax{4}, SetPosition{2}, SetMax{0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar.SetMax(8);
        bar.SetPosition(0);
        QApplication::processEvents();
        for (std::size_t i = 0; i < c.operations.size(); ++i) {
            test::Perform(bar, c.operations[i]);
            // Nothing runs the event loop in between, as nothing does while a run works.
            const int painted = Extent(Painted());
            const int fresh = Extent(Fresh());
            const double share = bar.Max() == 0 ? 0.0 : static_cast<double>(bar.Position()) / bar.Max();
            ASSERT_EQ(painted, fresh) << "after change " << i << ": position " << bar.Position() << " of "
                                      << bar.Max() << " is on the screen with a stale fill";
            ASSERT_NEAR(fresh, share * bar.width(), 3.0) << "after change " << i;
            ASSERT_TRUE(Painted() == Fresh())
                << "after change " << i << ": the painted bar differs elsewhere";
        }
    }
}

}  // namespace
}  // namespace fotomanta
