/*
 * Lays out a labelled field and a button, and turns what the user does with them into signals,
 * without judging whether the text names a page. Enter sends the field's text as it stands, while
 * a paste from the keyboard passes through the event filter first. The field is not cleared here
 * after either.
 */
#include "gallery/PageBar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fotomanta {

PageBar::PageBar(QWidget* parent)
    : QWidget(parent),
      m_label(new QLabel(this)),
      m_field(new QLineEdit(this)),
      m_openSaved(new QPushButton(this)) {
    m_field->setClearButtonEnabled(true);
    // Lets the label's mnemonic, the P after the ampersand, move the focus to the field.
    m_label->setBuddy(m_field);
    // In a dialog an auto-default button could be pressed by Enter, which here belongs to the
    // field.
    m_openSaved->setAutoDefault(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_openSaved);

    m_label->setText(tr("&Page:"));
    m_field->setAccessibleName(tr("Page"));
    m_field->setPlaceholderText(
        tr("The address of an item page (https://…), or a page saved from the browser"));
    m_openSaved->setText(tr("&Open saved page…"));
    m_openSaved->setAccessibleName(tr("Open saved page…"));
    m_openSaved->setToolTip(tr("Open an item page that the browser saved (.html, .htm)"));

    // A field of one line would join the lines of a paste; they are taken as pages before.
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { emit PageEntered(m_field->text()); });
    connect(m_openSaved, &QPushButton::clicked, this, &PageBar::OpenSavedPressed);
}

bool PageBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        const QString text = QGuiApplication::clipboard()->text();
        // Trimmed first, so one address copied with its line end is still an ordinary paste: "a\n"
        // goes to the field, "a\nb" is sent as pages.
        if (text.trimmed().contains(QLatin1Char('\n'))) {
            emit PagesPasted(text);
            // Stops the event here, so the field does not insert the same text as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PageBar::SetOpenable(bool openable) {
    m_field->setEnabled(openable);
    m_openSaved->setEnabled(openable);
}

}  // namespace fotomanta
