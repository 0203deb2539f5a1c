#include "gallery/PageBar.h"

#include <QHBoxLayout>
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
    m_label->setBuddy(m_field);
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

    connect(m_field, &QLineEdit::returnPressed, this, [this] { emit PageEntered(m_field->text()); });
    connect(m_openSaved, &QPushButton::clicked, this, &PageBar::OpenSavedPressed);
}

void PageBar::SetOpenable(bool openable) {
    m_field->setEnabled(openable);
    m_openSaved->setEnabled(openable);
}

}  // namespace fotomanta
