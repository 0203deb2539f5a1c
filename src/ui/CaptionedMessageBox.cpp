#include "ui/CaptionedMessageBox.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace fotomanta {
namespace {

// The window's icon and the minimize, maximize and close buttons share the title bar with the
// caption; each is about as wide as the bar is high.
constexpr int kTitleBarSquares = 4;

}  // namespace

CaptionedMessageBox::CaptionedMessageBox(Icon icon, const QString& caption, const QString& text,
                                         QWidget* parent)
    : QMessageBox(icon, caption, text, QMessageBox::NoButton, parent) {}

int CaptionedMessageBox::CaptionWidth() const {
    // Qt's name for the font of title bars; the desktop's theme sets it where it has one.
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    const int barHeight =
        std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), title.height());
    const int wanted = title.horizontalAdvance(windowTitle()) + kTitleBarSquares * barHeight;
    const QScreen* shownOn = screen();
    return shownOn != nullptr ? std::min(wanted, shownOn->availableGeometry().width()) : wanted;
}

bool CaptionedMessageBox::event(QEvent* event) {
    // QMessageBox fixes its size to its contents when it is shown and whenever its layout
    // changes; the caption's width comes on top of that.
    const bool handled = QMessageBox::event(event);
    if ((event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest) && width() < CaptionWidth())
        setFixedWidth(CaptionWidth());
    return handled;
}

}  // namespace fotomanta
