#pragma once

#include <QMimeData>
#include <QWidget>

namespace fotomanta::test {

// Sends a drag over `target` and then drops `data` there, as the desktop's drag does; gives
// whether the drag was accepted.
bool Drop(QWidget* target, const QMimeData& data);

}  // namespace fotomanta::test
