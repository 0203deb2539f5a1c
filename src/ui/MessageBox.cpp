#include "ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "run/MessageBoxCodes.h"
#include "ui/Application.h"
#include "ui/CaptionedMessageBox.h"
#include "ui/QtText.h"

namespace fotomanta {
namespace {

QMessageBox::Icon IconOf(std::uint32_t flags) {
    switch (flags & kMbIconMask) {
        case kMbIconError:
            return QMessageBox::Critical;
        case kMbIconQuestion:
            return QMessageBox::Question;
        case kMbIconWarning:
            return QMessageBox::Warning;
        case kMbIconInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// The program's active window; when the program is not in front, the window that was active
// last; else none, and the box stands alone.
QWidget* Owner() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return Application::LastActiveWindow();
}

}  // namespace

int MessageBox(const std::u16string& text, const std::u16string& caption, std::uint32_t flags) {
    QWidget* owner = Owner();
    const QPointer<QWidget> focused = owner != nullptr ? owner->focusWidget() : nullptr;
    const QPointer<QWidget> ownerGuard = owner;

    CaptionedMessageBox box(IconOf(flags), ToQString(caption), ToQString(text), owner);
    box.setWindowModality(Qt::ApplicationModal);
    // The texts are the system's and the user's own: never read as rich text.
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* cancel =
        (flags & kMbButtonsMask) == kMbOkCancel ? box.addButton(QMessageBox::Cancel) : nullptr;
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel != nullptr ? cancel : ok);
    box.exec();
    const int answer = (cancel != nullptr && box.clickedButton() != ok) ? kIdCancel : kIdOk;

    if (ownerGuard != nullptr) {
        ownerGuard->activateWindow();
        if (focused != nullptr)
            focused->setFocus(Qt::OtherFocusReason);
    }
    return answer;
}

}  // namespace fotomanta
