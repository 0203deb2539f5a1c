#pragma once

#include <QWidget>

class QListWidget;
class QListWidgetItem;

namespace fotomanta {

// The pages given to the window, one row each beside the grid: the item's title, its state
// (reading, N pictures, saving, saved, failed: reason) and a button that removes it. Selecting a
// row shows that item's grid. Rows are known by the job that read their page.
class PageListView : public QWidget {
    Q_OBJECT

public:
    explicit PageListView(QWidget* parent);

    // Adds a row for `page`, being read as `job`, and selects it.
    void Add(quint64 job, const QString& page);
    // Shows `title` (the page itself when empty) and `state` on the row of `job`.
    void SetRow(quint64 job, const QString& title, const QString& state);
    // Removes the row of `job`.
    void Remove(quint64 job);
    // Selects the row of `job`.
    void Select(quint64 job);
    // The job of the row selected; 0 for none.
    quint64 Selected() const;
    // How many rows there are.
    int Count() const;
    // Lets the rows be removed, or not (during a download).
    void SetRemovable(bool removable);

    // The list, for the frame's tab order and the tests.
    QListWidget* List() const { return m_list; }

signals:
    // The row of `job` was selected.
    void Chosen(quint64 job);
    // The row of `job`'s remove button was pressed.
    void RemovePressed(quint64 job);

private:
    QListWidgetItem* Row(quint64 job) const;

    QListWidget* m_list;
    bool m_removable = true;
};

}  // namespace fotomanta
