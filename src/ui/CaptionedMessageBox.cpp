#include "ui/CaptionedMessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>

#include "ui/CaptionRoom.h"

namespace fotomanta {
namespace {

// Room above and below the caption's line in a title bar that no window manager told.
constexpr int kAssumedBarPadding = 4;

// The font in which a window manager is taken to draw captions: Qt's title-bar font (the
// desktop's theme sets it where it has one), bold as most themes draw it, and never smaller than
// the application's own font.
QFont CaptionFont() {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int least = QFontInfo(QApplication::font()).pixelSize();
    if (QFontInfo(font).pixelSize() < least)
        font.setPixelSize(least);
    return font;
}

// The frame that the window manager put around the window of `widget`: Qt reads it from
// _NET_FRAME_EXTENTS on X11. Nothing before the window is shown.
std::optional<WindowFrame> ToldFrame(const QWidget* widget) {
    const QWindow* window = widget != nullptr ? widget->window()->windowHandle() : nullptr;
    if (window == nullptr || !window->isVisible())
        return std::nullopt;
    const QMargins margins = window->frameMargins();
    return WindowFrame{margins.left(), margins.top(), margins.right(), margins.bottom()};
}

}  // namespace

CaptionedMessageBox::CaptionedMessageBox(Icon icon, const QString& caption, const QString& text,
                                         QWidget* parent)
    : QMessageBox(icon, caption, text, QMessageBox::NoButton, parent) {}

int CaptionedMessageBox::CaptionWidth() const {
    const QFontMetrics caption(CaptionFont());
    const int assumedBar = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this),
                                    caption.height() + 2 * kAssumedBarPadding);
    // Until the window manager has framed the box, the frame it told for the box's owner: it
    // frames the box alike. Only where neither has a title bar, the assumed frame.
    const WindowFrame ownerFrame = FrameForCaption(ToldFrame(parentWidget()), AssumedFrame(assumedBar));
    const WindowFrame frame = FrameForCaption(ToldFrame(this), ownerFrame);
    const int wanted = CaptionRoom(caption.horizontalAdvance(windowTitle()), frame);
    const QScreen* shownOn = screen();
    return shownOn != nullptr ? std::min(wanted, shownOn->availableGeometry().width()) : wanted;
}

void CaptionedMessageBox::KeepCaptionRoom() {
    const int wanted = std::max(m_captionWidth, CaptionWidth());
    auto* const buttons = findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
    if (wanted == m_captionWidth || buttons == nullptr || layout() == nullptr)
        return;
    m_captionWidth = wanted;
    // The buttons' row spans the box: as wide as the caption needs between the layout's margins,
    // and never narrower than the buttons themselves.
    const QMargins margins = layout()->contentsMargins();
    buttons->setMinimumWidth(
        std::max(wanted - margins.left() - margins.right(), buttons->minimumSizeHint().width()));
}

bool CaptionedMessageBox::event(QEvent* event) {
    // QMessageBox fixes its size to its layout when it is shown and whenever the layout changes,
    // so the room is made in the layout, before it is shown: the box is then placed and mapped at
    // its width, and the window manager never sees it resized. Once the window manager has framed
    // the box (it moves it to do so), a frame it told may ask for more than the one reckoned with.
    if (event->type() == QEvent::Show || (event->type() == QEvent::Move && isVisible()))
        KeepCaptionRoom();
    return QMessageBox::event(event);
}

}  // namespace fotomanta
