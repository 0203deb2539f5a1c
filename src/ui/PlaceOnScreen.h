#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace fotomanta {

// Where a window of `size` that is designed to stand at `designed` goes on a screen whose free
// area is `available`: at `designed` when it fits there, else moved just enough to lie inside;
// one larger than the area keeps to its left and top edge.
QPoint PlaceOnScreen(const QPoint& designed, const QSize& size, const QRect& available);

}  // namespace fotomanta
