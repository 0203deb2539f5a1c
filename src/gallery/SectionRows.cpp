/*
 * Narrows a source model to one contiguous run of rows, refiltering whenever the run changes.
 */
#include "gallery/SectionRows.h"

namespace fotomanta {

SectionRows::SectionRows(int first, int count, QObject* parent)
    : QSortFilterProxyModel(parent), m_first(first), m_count(count) {}

void SectionRows::SetRows(int first, int count) {
    m_first = first;
    m_count = count;
    invalidateFilter();
}

bool SectionRows::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    // With first 5 and count 3, rows 5, 6 and 7 pass.
    return sourceRow >= m_first && sourceRow < m_first + m_count;
}

}  // namespace fotomanta
