#pragma once

#include <QMessageBox>

namespace fotomanta {

// A message box at least as wide as its caption needs in the title bar, as the system's boxes
// are; a plain QMessageBox is as wide as its text and buttons, and a window manager then cuts a
// long caption under a short text.
class CaptionedMessageBox : public QMessageBox {
    Q_OBJECT

public:
    CaptionedMessageBox(Icon icon, const QString& caption, const QString& text, QWidget* parent);

    // The width that the caption needs: its text at the title-bar font, beside the window's icon
    // and its title-bar buttons; never wider than the screen's free area.
    int CaptionWidth() const;

protected:
    bool event(QEvent* event) override;
};

}  // namespace fotomanta
