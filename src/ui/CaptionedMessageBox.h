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

    // The width that the caption needs in the window manager's title bar (CaptionRoom), in the
    // frame it told for the box, or else for the window that owns the box, where it told one,
    // else in an assumed one; never wider than the screen's free area.
    int CaptionWidth() const;

protected:
    bool event(QEvent* event) override;

private:
    // Makes the box's own layout at least CaptionWidth() wide, so that QMessageBox, which fixes
    // its size to its layout whenever it is shown or its layout changes, sizes it so itself.
    void KeepCaptionRoom();

    // The widest that CaptionWidth has asked for: a box never narrows again.
    int m_captionWidth = 0;
};

}  // namespace fotomanta
