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
    // Stores `position` limited to the range and paints the bar at once.
    void SetPosition(std::int32_t position);
    // Makes the range 0..max, lowering a position above it, and paints the bar at once.
    void SetMax(std::int32_t max);

private:
    void Show();

    ProgressRange m_range;
};

}  // namespace fotomanta
