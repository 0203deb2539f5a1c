/*
 * Keeps a list in which each item carries its job number and is drawn by a small widget of two
 * labels and a button. Calls from outside name a row by job, and a linear search turns the job
 * into the item, so a job without a row is ignored. In the other direction, a change of the
 * current item and a click on a remove button leave as signals; the button itself removes nothing.
 */
#include "gallery/PageListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace fotomanta {
namespace {

constexpr int kJobRole = Qt::UserRole;

// What a row shows: the title above the state, the remove button beside them.
class PageRow : public QWidget {
public:
    PageRow(const QString& title, QWidget* parent)
        : QWidget(parent),
          m_title(new QLabel(title, this)),
          m_state(new QLabel(this)),
          m_remove(new QToolButton(this)) {
        // Titles and states are shown letter for letter; with the label's automatic format, a
        // title that looks like markup would be rendered as such.
        m_title->setTextFormat(Qt::PlainText);
        m_state->setTextFormat(Qt::PlainText);
        QFont bold = m_title->font();
        bold.setBold(true);
        m_title->setFont(bold);
        m_remove->setText(QStringLiteral("✕"));
        m_remove->setAutoRaise(true);
        // A click on the button leaves the keyboard focus where it was.
        m_remove->setFocusPolicy(Qt::NoFocus);
        auto* words = new QVBoxLayout;
        words->setContentsMargins(0, 0, 0, 0);
        words->setSpacing(0);
        words->addWidget(m_title);
        words->addWidget(m_state);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 2, 2, 2);
        layout->addLayout(words, 1);
        layout->addWidget(m_remove, 0, Qt::AlignVCenter);
    }

    QLabel* m_title;
    QLabel* m_state;
    QToolButton* m_remove;
};

}  // namespace

PageListView::PageListView(QWidget* parent) : QWidget(parent), m_list(new QListWidget(this)) {
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(tr("Pages"));
    m_list->setAccessibleDescription(
        tr("The pages given to the window; the selected one's pictures are shown"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    // The current item is null once the list has none, for example after the last row goes; no
    // signal is sent then, and Selected gives 0.
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item != nullptr)
            emit Chosen(item->data(kJobRole).toULongLong());
    });
}

QListWidgetItem* PageListView::Row(quint64 job) const {
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        if (item->data(kJobRole).toULongLong() == job)
            return item;
    }
    return nullptr;
}

void PageListView::Add(quint64 job, const QString& page) {
    auto* item = new QListWidgetItem;
    item->setData(kJobRole, job);
    m_list->addItem(item);
    auto* row = new PageRow(page, m_list);
    row->m_remove->setToolTip(tr("Remove this page from the list"));
    row->m_remove->setAccessibleName(tr("Remove"));
    row->m_remove->setEnabled(m_removable);
    // The job is captured by value, so the button still names its own page after rows above it
    // have gone.
    connect(row->m_remove, &QToolButton::clicked, this, [this, job] { emit RemovePressed(job); });
    item->setSizeHint(row->sizeHint());
    m_list->setItemWidget(item, row);
    // Works only once the item has its job number and its widget, since SetRow finds the row by
    // the first and fills the second.
    SetRow(job, page, tr("reading"));
    // Comes last because it emits Chosen at once, and a listener should find the row complete.
    m_list->setCurrentItem(item);
}

void PageListView::SetRow(quint64 job, const QString& title, const QString& state) {
    QListWidgetItem* item = Row(job);
    if (item == nullptr)
        return;
    // The cast holds because Add gives each item a PageRow.
    auto* row = static_cast<PageRow*>(m_list->itemWidget(item));
    row->m_title->setText(title);
    row->m_state->setText(state);
    row->m_title->setToolTip(title);
    item->setData(Qt::AccessibleTextRole, title);
    item->setData(Qt::AccessibleDescriptionRole, state);
    // The list does not follow the widget's size by itself, so the hint is taken again after the
    // texts change.
    item->setSizeHint(row->sizeHint());
}

void PageListView::Remove(quint64 job) {
    // Deleting an item also takes it out of its list, and deleting null for an unknown job does
    // nothing. If the row was the current one, the list may make another current, which emits
    // Chosen.
    delete Row(job);
}

void PageListView::Select(quint64 job) {
    if (QListWidgetItem* item = Row(job))
        m_list->setCurrentItem(item);
}

quint64 PageListView::Selected() const {
    const QListWidgetItem* item = m_list->currentItem();
    return item == nullptr ? 0 : item->data(kJobRole).toULongLong();
}

int PageListView::Count() const {
    return m_list->count();
}

void PageListView::SetRemovable(bool removable) {
    // Kept so that a row added later starts with the same state.
    m_removable = removable;
    for (int row = 0; row < m_list->count(); ++row) {
        if (auto* widget = static_cast<PageRow*>(m_list->itemWidget(m_list->item(row))))
            widget->m_remove->setEnabled(removable);
    }
}

}  // namespace fotomanta
