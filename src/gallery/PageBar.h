#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fotomanta {

// The window's top row: the page field, where an address or a saved page's path is typed (or
// several pasted, one a line), and the button that opens saved pages with the file dialog.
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
    // Text of several lines was pasted into the page field: a page a line.
    void PagesPasted(const QString& text);
    // "Open saved page…" was pressed.
    void OpenSavedPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_label;
    QLineEdit* m_field;
    QPushButton* m_openSaved;
};

}  // namespace fotomanta
