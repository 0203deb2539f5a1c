#include "ui/ProgressBar.h"

#include <QStyle>
#include <QStyleOptionProgressBar>
#include <algorithm>

namespace fotomanta {
namespace {

// How far the style draws the fill's edge, its outline and its shading, around the column where
// the fill ends.
constexpr int kEdgeWidth = 8;

}  // namespace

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
    // QProgressBar::setValue paints at once only when the fill moves by the style's chunk, and a
    // new range not at all, so a smaller step would stay unseen. Only the bar is painted, and only
    // when its fill moves: a run of many pictures on a short bar paints once per pixel, not once
    // per picture.
    const int extent = FillExtent();
    if (extent == m_paintedExtent)
        return;
    if (m_paintedExtent < 0) {
        repaint();
        return;
    }
    // The columns between the fill's old and new edge, with the edge's own width on either side,
    // are all that change, and the fill's rounded start while the fill is as narrow as its edges:
    // painting no more keeps each frame small.
    const QRect contents = ContentsRect();
    const int from = std::min(extent, m_paintedExtent);
    const int to = std::max(extent, m_paintedExtent);
    const int left = from <= 2 * kEdgeWidth ? 0 : contents.left() + from - kEdgeWidth;
    repaint(QRect(left, 0, contents.left() + to + kEdgeWidth - left, height()));
}

QRect ProgressBar::ContentsRect() const {
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
}

int ProgressBar::FillExtent() const {
    const int length = ContentsRect().width();
    // The widget's own values, as its paint reads them, even while they are being changed.
    const std::int64_t span = std::int64_t{maximum()} - minimum();
    if (span <= 0 || value() <= minimum())
        return 0;
    // A position above the minimum draws the fill's edge even while the fill is narrower than a
    // pixel, so it counts one more than no fill at all.
    return 1 + static_cast<int>((std::int64_t{value()} - minimum()) * length / span);
}

void ProgressBar::paintEvent(QPaintEvent* event) {
    QProgressBar::paintEvent(event);
    m_paintedExtent = FillExtent();
}

}  // namespace fotomanta
