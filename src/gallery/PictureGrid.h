#pragma once

#include <QWidget>
#include <vector>

class QCheckBox;
class QListView;
class QScrollArea;
class QVBoxLayout;

namespace fotomanta {

class GalleryModel;
class SectionHeader;
class SectionView;

// The pictures of the item: a section each for the gallery, every option group and the
// description, each a header with its tick and a grid of tiles to tick, one above the other in
// an area that scrolls; below it the boxes that show or hide the options and the description,
// kept in the settings.
class PictureGrid : public QWidget {
    Q_OBJECT

public:
    // The grid shows `model`; tiles hold previews of at most `previewSize`.
    PictureGrid(GalleryModel* model, QSize previewSize, QWidget* parent);

    // Shows `model` from now on (the item of the page selected).
    void SetModel(GalleryModel* model);
    // Enables or disables what changes the ticks and the parts shown (not during a download).
    void SetChangeable(bool changeable);

    // The gallery's grid; it stays for every item.
    QListView* View() const;
    // The section headers and grids, in grid order (the gallery's first).
    const std::vector<SectionHeader*>& Headers() const { return m_headers; }
    const std::vector<SectionView*>& Views() const { return m_views; }
    // The "Option pictures" box.
    QCheckBox* OptionPicturesBox() const { return m_optionPictures; }
    // The "Description pictures" box.
    QCheckBox* DescriptionPicturesBox() const { return m_descriptionPictures; }

signals:
    // The tiles shown have changed: a part was shown or hidden.
    void ShownChanged();
    // The sections were made anew for an item; their controls are the ones in Headers and Views.
    void SectionsMade();

private:
    void Connect();
    void MakeSections();
    void ShowSections();
    void UpdateCounts();
    QString Title(int section) const;

    GalleryModel* m_model;
    QSize m_previewSize;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_sectionsLayout;
    std::vector<SectionHeader*> m_headers;
    std::vector<SectionView*> m_views;
    QCheckBox* m_optionPictures;
    QCheckBox* m_descriptionPictures;
    bool m_changeable = true;
    std::vector<QMetaObject::Connection> m_connections;
};

}  // namespace fotomanta
