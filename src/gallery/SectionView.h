#pragma once

#include <QListView>

namespace fotomanta {

class GalleryModel;
class SectionRows;

// The tiles of one section on a fixed grid, over the section's rows of the item's model. It does
// not scroll by itself: it is as tall as its tiles need at its width, and the grid
// around it scrolls.
class SectionView : public QListView {
    Q_OBJECT

public:
    // Shows rows `first` to `first + count - 1` of `model`, each tile on a `tileSize` grid with
    // previews of at most `previewSize`.
    SectionView(GalleryModel* model, int first, int count, QSize tileSize, QSize previewSize,
                QWidget* parent);

    // Shows the rows of `model` from now on.
    void SetSource(GalleryModel* model);
    // Shows rows `first` to `first + count - 1` from now on.
    void SetRows(int first, int count);
    // Sets the height that the tiles need at the view's width.
    void FitHeight();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SectionRows* m_rows;
    int m_count;
};

}  // namespace fotomanta
