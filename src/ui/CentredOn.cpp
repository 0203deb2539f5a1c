#include "ui/CentredOn.h"

namespace fotomanta {

QPoint CentredOn(const QRect& monitor, const QSize& size) {
    // C++ integer division rounds toward zero, also for a window larger than the monitor.
    return {monitor.left() + (monitor.width() - size.width()) / 2,
            monitor.top() + (monitor.height() - size.height()) / 2};
}

}  // namespace fotomanta
