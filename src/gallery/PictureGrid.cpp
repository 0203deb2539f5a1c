#include "gallery/PictureGrid.h"

#include <QCheckBox>
#include <QListView>
#include <QVBoxLayout>

#include "gallery/GalleryModel.h"

namespace fotomanta {
namespace {

// Room for the preview and two lines of caption.
QSize TileSize(QSize previewSize) {
    return {previewSize.width() + 28, previewSize.height() + 52};
}

}  // namespace

PictureGrid::PictureGrid(GalleryModel* model, QSize previewSize, QWidget* parent)
    : QWidget(parent), m_model(model), m_view(new QListView(this)), m_optionPictures(new QCheckBox(this)) {
    m_view->setViewMode(QListView::IconMode);
    m_view->setMovement(QListView::Static);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setFlow(QListView::LeftToRight);
    m_view->setWrapping(true);
    m_view->setUniformItemSizes(true);
    // A fixed grid reserved up front, so that tiles do not move when their pictures arrive.
    m_view->setGridSize(TileSize(previewSize));
    m_view->setIconSize(previewSize);
    m_view->setWordWrap(true);
    m_view->setTextElideMode(Qt::ElideMiddle);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setModel(m_model);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_optionPictures);

    m_view->setAccessibleName(tr("Pictures"));
    m_view->setAccessibleDescription(tr("The pictures found on the page; the ticked ones are saved"));
    m_optionPictures->setText(tr("Option p&ictures"));
    m_optionPictures->setAccessibleName(tr("Option pictures"));
    m_optionPictures->setToolTip(
        tr("Also show the pictures of the item's options (colours, sizes) after the gallery"));

    connect(m_optionPictures, &QCheckBox::toggled, this, [this](bool checked) {
        m_model->SetShowOptions(checked);
        emit ShownChanged();
    });
}

void PictureGrid::SetChangeable(bool changeable) {
    m_optionPictures->setEnabled(changeable);
}

}  // namespace fotomanta
