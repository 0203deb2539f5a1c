#pragma once

#include <QWidget>

class QCheckBox;
class QListView;

namespace fotomanta {

class GalleryModel;

// The pictures of the page: a grid of tiles to tick over the window's model, and the boxes that
// show or hide its parts.
class PictureGrid : public QWidget {
    Q_OBJECT

public:
    // The grid shows `model`; tiles hold previews of at most `previewSize`.
    PictureGrid(GalleryModel* model, QSize previewSize, QWidget* parent);

    // Enables or disables the boxes that change what is shown.
    void SetChangeable(bool changeable);

    // The grid.
    QListView* View() const { return m_view; }
    // The "Option pictures" box.
    QCheckBox* OptionPicturesBox() const { return m_optionPictures; }

signals:
    // The tiles shown have changed: a part was shown or hidden.
    void ShownChanged();

private:
    GalleryModel* m_model;
    QListView* m_view;
    QCheckBox* m_optionPictures;
};

}  // namespace fotomanta
