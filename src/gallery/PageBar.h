#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fotomanta {

// The window's top row: the page field, where an address or a saved page's path is typed, and
// the button that opens a saved page with the file dialog.
class PageBar : public QWidget {
    Q_OBJECT

public:
    explicit PageBar(QWidget* parent);

    // Enables or disables what gives a new page.
    void SetOpenable(bool openable);

    // The page field.
    QLineEdit* Field() const { return m_field; }
    // The "Open saved page…" button.
    QPushButton* OpenSavedButton() const { return m_openSaved; }

signals:
    // Enter was pressed in the page field.
    void PageEntered(const QString& text);
    // "Open saved page…" was pressed.
    void OpenSavedPressed();

private:
    QLabel* m_label;
    QLineEdit* m_field;
    QPushButton* m_openSaved;
};

}  // namespace fotomanta
