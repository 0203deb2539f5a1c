#include "ui/PlaceOnScreen.h"

#include <algorithm>

namespace fotomanta {
namespace {

// The start of a span of `length` placed at `designed` and kept within `first`..`first + room`.
int Inside(int designed, int length, int first, int room) {
    return std::max(first, std::min(designed, first + room - length));
}

}  // namespace

QPoint PlaceOnScreen(const QPoint& designed, const QSize& size, const QRect& available) {
    return {Inside(designed.x(), size.width(), available.left(), available.width()),
            Inside(designed.y(), size.height(), available.top(), available.height())};
}

}  // namespace fotomanta
