#pragma once

#include <QSortFilterProxyModel>

namespace fotomanta {

// The rows of one section of an item's model, `first` to `first + count - 1`, as a model of their
// own, so that a section's grid and screen readers see its tiles only.
class SectionRows : public QSortFilterProxyModel {
    Q_OBJECT

public:
    SectionRows(int first, int count, QObject* parent);

    // Takes rows `first` to `first + count - 1` from now on.
    void SetRows(int first, int count);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int m_first;
    int m_count;
};

}  // namespace fotomanta
