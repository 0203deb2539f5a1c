#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace fotomanta {

// The window's message: a sentence for the user, and under "Details" the run's own words when
// there are any.
class MessageArea : public QWidget {
    Q_OBJECT

public:
    explicit MessageArea(QWidget* parent);

    // Shows `words`, with `details` behind the Details button (no button when empty).
    void Show(const QString& words, const QString& details = {});

    // The sentence.
    QLabel* Label() const { return m_message; }
    // The button that shows or hides the details.
    QToolButton* DetailsButton() const { return m_detailsButton; }
    // The details' text.
    QPlainTextEdit* DetailsText() const { return m_details; }

private:
    QLabel* m_message;
    QToolButton* m_detailsButton;
    QPlainTextEdit* m_details;
};

}  // namespace fotomanta
