#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace fotomanta {

// The top-left corner that centres a window of outer size `size` on `monitor`: the monitor's
// left + (its width - the window's) / 2, and the same for the top, each half rounded toward zero.
QPoint CentredOn(const QRect& monitor, const QSize& size);

}  // namespace fotomanta
