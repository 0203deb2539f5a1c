#include "ui/ProgressBar.h"

namespace fotomanta {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    setOrientation(Qt::Horizontal);
    setTextVisible(false);
    Redraw();
}

void ProgressBar::SetPosition(std::int32_t position) {
    m_range.SetPosition(position);
    Redraw();
}

void ProgressBar::SetMax(std::int32_t max) {
    m_range.SetMax(max);
    Redraw();
}

void ProgressBar::Redraw() {
    // A range of 0..0 makes a QProgressBar a busy indicator; an empty range shows no fill instead.
    const int widgetMax = m_range.Max() == m_range.Min() ? 1 : m_range.Max();
    const bool rangeChanges = widgetMax != maximum();
    // Range first when it grows, value first when it shrinks, so that the widget never
    // holds a value outside its range and never resets itself.
    if (widgetMax >= maximum()) {
        setMaximum(widgetMax);
        setValue(m_range.Position());
    } else {
        setValue(m_range.Position());
        setMaximum(widgetMax);
    }
    // The run keeps the event loop from running, so the bar must not wait for it to be painted.
    // QProgressBar::setValue paints at once by itself whenever the fill visibly moves; a new range
    // it only schedules.
    if (rangeChanges)
        repaint();
}

}  // namespace fotomanta
