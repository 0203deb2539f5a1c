#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace fotomanta {

// The head of a section of the grid: its tick for the whole section, its name, and how many of its
// pictures are ticked ("5 of 5"). Screen readers find it by the section's name, with the tick as
// its checkable child "Tick all".
class SectionHeader : public QWidget {
    Q_OBJECT

public:
    // A header named `title`.
    SectionHeader(const QString& title, QWidget* parent);

    // Shows `ticked` of `count` ticked.
    void SetTicked(int ticked, int count);
    // Lets the tick be changed, or not (during a download).
    void SetChangeable(bool changeable);

    // The tick for the whole section.
    QCheckBox* Tick() const { return m_tick; }
    // The count of ticked pictures.
    QLabel* CountLabel() const { return m_count; }

signals:
    // The user ticked (true) or unticked the whole section.
    void TickAll(bool ticked);

private:
    QCheckBox* m_tick;
    QLabel* m_title;
    QLabel* m_count;
};

}  // namespace fotomanta
