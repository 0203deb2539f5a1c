// The bar's limiting rules, read back from the wrapper and from the widget it drives.
#include <gtest/gtest.h>

#include <QEvent>
#include <QTest>
#include <QWidget>
#include <variant>

#include "ui/ProgressBar.h"

namespace fotomanta {
namespace {

struct SetMax {
    std::int32_t max;
};
struct SetPosition {
    std::int32_t position;
};
struct StepPosition {};  // reads the position and sets it one higher, as a run does
using Operation = std::variant<SetMax, SetPosition, StepPosition>;

struct Case {
    const char* name;
    std::vector<Operation> operations;
    // The position read back after each operation.
    std::vector<std::int32_t> positions;
    std::int32_t max;
    bool full;
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST(ProgressBarTest, PositionsAreLimitedToTheRangeAndTheWidgetFollows) {
    const Case cases[] = {
        {"start", {}, {}, 8, false},
        {"max 1, position 2 reads 1 and is full",
         {SetMax{1}, SetPosition{2}, StepPosition{}},
         {0, 1, 1},
         1,
         true},
        {"max 0 reads 0 after every set",
         {SetMax{0}, SetPosition{5}, StepPosition{}, SetPosition{-3}},
         {0, 0, 0, 0},
         0,
         false},
        {"max lowered from 8 to 3 at 5", {SetPosition{5}, SetMax{3}}, {5, 3}, 3, true},
        {"max raised again after 0",
         {SetMax{0}, SetPosition{4}, SetMax{6}, SetPosition{4}},
         {0, 0, 0, 4},
         6,
         false},
        {"below min stores min", {SetPosition{3}, SetPosition{-1}}, {3, 0}, 8, false},
        {"same max changes nothing", {SetPosition{7}, SetMax{8}}, {7, 7}, 8, false},
        {"first run with five pictures",
         {SetPosition{2}, SetMax{5}, StepPosition{}, StepPosition{}, StepPosition{}, StepPosition{},
          StepPosition{}, StepPosition{}},
         {2, 2, 3, 4, 5, 5, 5, 5},
         5,
         true},
        {"the largest range", {SetMax{INT32_MAX}, SetPosition{INT32_MAX}}, {0, INT32_MAX}, INT32_MAX, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        ProgressBar bar(&parent);
        std::vector<std::int32_t> positions;
        for (const Operation& operation : c.operations) {
            if (const auto* max = std::get_if<SetMax>(&operation))
                bar.SetMax(max->max);
            else if (const auto* position = std::get_if<SetPosition>(&operation))
                bar.SetPosition(position->position);
            else
                bar.SetPosition(bar.Position() + 1);
            positions.push_back(bar.Position());
            // The widget holds exactly the limited values, never a reset or busy state.
            EXPECT_EQ(bar.value(), bar.Position());
            EXPECT_EQ(bar.minimum(), 0);
            EXPECT_GT(bar.maximum(), bar.minimum()) << "a 0..0 range would make it a busy indicator";
        }
        EXPECT_EQ(positions, c.positions);
        EXPECT_EQ(bar.Max(), c.max);
        EXPECT_EQ(bar.value() == bar.maximum(), c.full);
        if (c.max == 0)
            EXPECT_EQ(bar.value(), 0) << "an empty range shows no fill";
        else
            EXPECT_EQ(bar.maximum(), c.max);
        EXPECT_FALSE(bar.isTextVisible());
        EXPECT_EQ(bar.orientation(), Qt::Horizontal);
    }
}

TEST(ProgressBarTest, AChangeIsPaintedWithoutTheEventLoop) {
    QWidget window;
    window.resize(200, 40);
    ProgressBar bar(&window);
    bar.setGeometry(0, 0, 200, 17);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintCounter counter;
    bar.installEventFilter(&counter);
    for (const std::int32_t position : {1, 2, 3}) {
        const int before = counter.paints;
        bar.SetPosition(position);
        EXPECT_GT(counter.paints, before) << "painted inside the call, with no event processed";
    }
    int before = counter.paints;
    bar.SetMax(2);
    EXPECT_GT(counter.paints, before) << "a new range";

    // Many small steps are painted as the fill moves by the style's chunk, and the full bar at once.
    bar.SetMax(200);
    bar.SetPosition(0);
    before = counter.paints;
    for (std::int32_t position = 1; position < 200; ++position)
        bar.SetPosition(position);
    const int whileFilling = counter.paints - before;
    EXPECT_GT(whileFilling, 10);
    EXPECT_LT(whileFilling, 199) << "a step that moves the fill by a pixel or two waits for the next chunk";
    before = counter.paints;
    bar.SetPosition(200);
    EXPECT_GT(counter.paints, before) << "the full bar";
}

}  // namespace
}  // namespace fotomanta
