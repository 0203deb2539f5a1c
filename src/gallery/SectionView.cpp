/*
 * Shows one section's tiles at full height, without scroll bars. A SectionRows proxy picks the
 * rows from the gallery model, while the view keeps its own count of them, from which FitHeight
 * works out the height after a change of rows or width.
 */
#include "gallery/SectionView.h"

#include <QResizeEvent>
#include <algorithm>

#include "gallery/GalleryModel.h"
#include "gallery/SectionRows.h"

namespace fotomanta {

SectionView::SectionView(GalleryModel* model, int first, int count, QSize tileSize, QSize previewSize,
                         QWidget* parent)
    : QListView(parent), m_rows(new SectionRows(first, count, this)), m_count(count) {
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    // A fixed grid reserved up front, so that tiles do not move when their pictures arrive.
    setGridSize(tileSize);
    setIconSize(previewSize);
    setWordWrap(true);
    setTextElideMode(Qt::ElideMiddle);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_rows->setSourceModel(model);
    setModel(m_rows);
    // Needs the grid size set above, since it divides by the grid's width.
    FitHeight();
}

void SectionView::SetSource(GalleryModel* model) {
    m_rows->setSourceModel(model);
}

void SectionView::SetRows(int first, int count) {
    // The proxy and this count must change together, or the height would no longer match the tiles
    // shown.
    m_count = count;
    m_rows->SetRows(first, count);
    FitHeight();
}

void SectionView::FitHeight() {
    const int width = std::max(1, viewport()->width());
    const int perRow = std::max(1, width / gridSize().width());
    // Rounds up: at width 500 and a grid 160 wide, 3 tiles fit in a row, so 7 tiles take (7 + 2) /
    // 3 = 3 rows.
    const int rows = std::max(1, (m_count + perRow - 1) / perRow);
    setFixedHeight(rows * gridSize().height() + 2 * frameWidth() + 4);
}

void SectionView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // FitHeight changes the height and so brings another resize; reacting to width alone keeps
    // that from repeating.
    if (event->size().width() != event->oldSize().width())
        FitHeight();
}

}  // namespace fotomanta
