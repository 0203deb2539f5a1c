/*
 * Shows a wrapped message with a checkable button beside it and a read-only text box beneath. The
 * button's checked state is the only record of whether the details are open, and it carries over
 * from one message with details to the next.
 */
#include "gallery/MessageArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace fotomanta {

MessageArea::MessageArea(QWidget* parent)
    : QWidget(parent),
      m_message(new QLabel(this)),
      m_detailsButton(new QToolButton(this)),
      m_details(new QPlainTextEdit(this)) {
    // Left to itself a QLabel guesses the format, and a message holding tags would be drawn as
    // rich text.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detailsButton->setCheckable(true);
    m_detailsButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_details->setReadOnly(true);
    // About six lines of text; longer details scroll.
    m_details->setMaximumHeight(fontMetrics().lineSpacing() * 6);
    m_details->setVisible(false);
    m_detailsButton->setVisible(false);

    auto* row = new QHBoxLayout;
    row->addWidget(m_message, 1);
    row->addWidget(m_detailsButton, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addWidget(m_details);

    m_detailsButton->setText(tr("De&tails"));
    m_detailsButton->setAccessibleName(tr("Details"));
    m_details->setAccessibleName(tr("Details"));
    connect(m_detailsButton, &QToolButton::toggled, m_details, &QWidget::setVisible);
}

void MessageArea::Show(const QString& words, const QString& details) {
    m_message->setText(words);
    m_details->setPlainText(details);
    m_detailsButton->setVisible(!details.isEmpty());
    // Closes the details for good: the next message that has some starts with them folded.
    if (details.isEmpty())
        m_detailsButton->setChecked(false);
    // Set directly because toggled fires only on a change. This must follow the reset above, since
    // it reads the checked state.
    m_details->setVisible(!details.isEmpty() && m_detailsButton->isChecked());
}

}  // namespace fotomanta
