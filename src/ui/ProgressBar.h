#pragma once

#include <QProgressBar>
#include <cstdint>

#include "run/ProgressRange.h"

namespace fotomanta {

// A horizontal bar whose values follow the run's rules: a position set outside Min..Max is
// stored as the nearest bound and read back so. A plain QProgressBar ignores such a value, and
// resets itself when its range shrinks below its value, so the range here is the truth and the
// widget is only ever handed values inside its own range.
class ProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent);

    // The stored, limited position.
    std::int32_t Position() const noexcept { return m_range.Position(); }
    // The upper bound.
    std::int32_t Max() const noexcept { return m_range.Max(); }
    // Stores `position` limited to the range; a change that moves the fill is painted at once.
    void SetPosition(std::int32_t position);
    // Makes the range 0..max, lowering a position above it; a change that moves the fill is
    // painted at once.
    void SetMax(std::int32_t max);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Hands the widget the stored values and paints the bar if its fill moved.
    void Redraw();
    // The part of the bar that the fill may cover, as the style lays it out.
    QRect ContentsRect() const;
    // How many pixels of the bar's contents the fill covers for the widget's values, plus one for
    // any fill at all; what the bar looks like changes exactly when this does.
    int FillExtent() const;

    ProgressRange m_range;
    // The fill of the last paint; -1 before the first.
    int m_paintedExtent = -1;
};

}  // namespace fotomanta
