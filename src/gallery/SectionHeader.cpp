#include "gallery/SectionHeader.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

namespace fotomanta {

SectionHeader::SectionHeader(const QString& title, QWidget* parent)
    : QWidget(parent),
      m_tick(new QCheckBox(this)),
      m_title(new QLabel(title, this)),
      m_count(new QLabel(this)) {
    setAccessibleName(title);
    m_tick->setAccessibleName(tr("Tick all"));
    m_tick->setToolTip(tr("Tick or untick every picture of this section"));
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setBuddy(m_tick);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(m_tick);
    layout->addWidget(m_title);
    layout->addWidget(m_count);
    layout->addStretch(1);
    // A click on a partly ticked box ticks all, as a person expects of "Tick all".
    connect(m_tick, &QCheckBox::clicked, this, [this] {
        const bool all = m_tick->checkState() != Qt::Unchecked;
        emit TickAll(all);
    });
}

void SectionHeader::SetTicked(int ticked, int count) {
    //: A section's count: pictures ticked of all pictures of the section.
    m_count->setText(tr("%1 of %2").arg(ticked).arg(count));
    m_tick->setCheckState(ticked == 0 ? Qt::Unchecked : ticked == count ? Qt::Checked : Qt::PartiallyChecked);
}

void SectionHeader::SetChangeable(bool changeable) {
    m_tick->setEnabled(changeable);
}

}  // namespace fotomanta
