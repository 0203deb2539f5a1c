/*
 * Lays out one model's pictures as a column of sections, each a header above its own view, and
 * rebuilds that column whenever the model resets or another model is set. Section i of the model,
 * header i and view i belong together by index, and the code here leans on that match throughout.
 * Ticks on a header go to the model, and the header counts are read back from the model when its
 * data changes. The two boxes write to both the settings and the model, and their state is handed
 * to every model that is set later.
 */
#include "gallery/PictureGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "gallery/GalleryModel.h"
#include "gallery/GallerySettings.h"
#include "gallery/SectionHeader.h"
#include "gallery/SectionView.h"

namespace fotomanta {
namespace {

// Room for the preview and two lines of caption.
QSize TileSize(QSize previewSize) {
    // A preview box of 160 by 160 gives a tile of 188 by 212.
    return {previewSize.width() + 28, previewSize.height() + 52};
}

}  // namespace

// The order matters: the boxes take their stored state before their toggled signals are connected,
// so loading writes nothing back to the settings. The model is told that state before Connect, so
// the first sections are built once, by the closing MakeSections. That call also creates the
// gallery's view, which View and SetModel take for granted.
PictureGrid::PictureGrid(GalleryModel* model, QSize previewSize, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_previewSize(previewSize),
      m_scroll(new QScrollArea(this)),
      m_content(new QWidget),
      m_sectionsLayout(new QVBoxLayout(m_content)),
      m_optionPictures(new QCheckBox(this)),
      m_descriptionPictures(new QCheckBox(this)) {
    m_sectionsLayout->setContentsMargins(0, 0, 0, 0);
    // This stretch stays the last item of the layout: it keeps short content at the top, and new
    // sections are inserted just before it.
    m_sectionsLayout->addStretch(1);
    m_scroll->setWidget(m_content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area itself is no stop of the Tab key; its sections' ticks and grids are.
    m_scroll->setFocusPolicy(Qt::NoFocus);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_optionPictures);
    boxes->addWidget(m_descriptionPictures);
    boxes->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll, 1);
    layout->addLayout(boxes);

    m_optionPictures->setText(tr("Option p&ictures"));
    m_optionPictures->setAccessibleName(tr("Option pictures"));
    m_optionPictures->setToolTip(tr("Also show the pictures of the item's options (colours, sizes)"));
    m_descriptionPictures->setText(tr("Description pict&ures"));
    m_descriptionPictures->setAccessibleName(tr("Description pictures"));
    m_descriptionPictures->setToolTip(tr("Also show the pictures of the item's description"));
    m_optionPictures->setChecked(GallerySettings::ShowOptions());
    m_descriptionPictures->setChecked(GallerySettings::ShowDescription());
    m_model->SetShowOptions(m_optionPictures->isChecked());
    m_model->SetShowDescription(m_descriptionPictures->isChecked());

    connect(m_optionPictures, &QCheckBox::toggled, this, [this](bool checked) {
        GallerySettings::SetShowOptions(checked);
        m_model->SetShowOptions(checked);
    });
    connect(m_descriptionPictures, &QCheckBox::toggled, this, [this](bool checked) {
        GallerySettings::SetShowDescription(checked);
        m_model->SetShowDescription(checked);
    });
    Connect();
    MakeSections();
}

// The connections are kept so that SetModel can cut exactly these when the model changes. A reset
// rebuilds the sections, while a change of the parts shown only shows or hides existing ones.
void PictureGrid::Connect() {
    m_connections = {connect(m_model, &GalleryModel::ShownChanged, this,
                             [this] {
                                 ShowSections();
                                 emit ShownChanged();
                             }),
                     connect(m_model, &QAbstractItemModel::modelReset, this, [this] { MakeSections(); }),
                     connect(m_model, &QAbstractItemModel::dataChanged, this,
                             [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                                 if (TicksIn(roles))
                                     UpdateCounts();
                             })};
}

void PictureGrid::SetModel(GalleryModel* model) {
    if (model == m_model)
        return;
    // Without this, a model no longer shown would go on rebuilding and recounting the sections of
    // the new one.
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
    m_model = model;
    // The new model gets the boxes' state before it is connected, so this does not come back as
    // ShownChanged.
    m_model->SetShowOptions(m_optionPictures->isChecked());
    m_model->SetShowDescription(m_descriptionPictures->isChecked());
    Connect();
    // Only the gallery's view outlives the switch and must be pointed at the new model;
    // MakeSections creates the others with it.
    m_views.front()->SetSource(m_model);
    MakeSections();
}

QListView* PictureGrid::View() const {
    return m_views.front();
}

QString PictureGrid::Title(int section) const {
    const GallerySection& at = m_model->Sections()[static_cast<std::size_t>(section)];
    switch (at.part) {
        case GalleryTile::Part::Gallery:
            return tr("Gallery");
        case GalleryTile::Part::Option:
            return at.group.isEmpty() ? tr("Options") : at.group;
        case GalleryTile::Part::Description:
            // 1688 calls an offer's description 详情描述; the other shops' words are the common ones.
            return m_model->ItemShop() == Shop::Alibaba1688 ? tr("Description", "on a 1688 offer page")
                                                            : tr("Description");
        // A video section has no title of its own and gets an empty one.
        case GalleryTile::Part::Video:
            break;
    }
    return {};
}

void PictureGrid::MakeSections() {
    // The gallery's header and grid stay, so that the controls found before the first item are
    // still there; every other section is made anew for each item.
    const std::vector<GallerySection>& sections = m_model->Sections();
    // These are deleted at once, not later, so a rebuild must not be set off from inside a signal
    // of one of these headers or views.
    for (std::size_t i = 1; i < m_headers.size(); ++i) {
        delete m_headers[i];
        delete m_views[i];
    }
    if (!m_headers.empty()) {
        m_headers.resize(1);
        m_views.resize(1);
    }
    const auto add = [this](const QString& title, int first, int count) {
        auto* header = new SectionHeader(title, m_content);
        auto* view =
            new SectionView(m_model, first, count, TileSize(m_previewSize), m_previewSize, m_content);
        // With only the stretch in the layout, at is 0: the header goes to 0, the view to 1 and
        // the stretch moves to 2, where the next section starts.
        const int at = m_sectionsLayout->count() - 1;
        m_sectionsLayout->insertWidget(at, header);
        m_sectionsLayout->insertWidget(at + 1, view);
        // Taken before the header is pushed, so it equals the header's index to be, and with it
        // the model's section number.
        const int section = static_cast<int>(m_headers.size());
        connect(header, &SectionHeader::TickAll, this,
                [this, section](bool ticked) { m_model->SetSectionTicked(section, ticked); });
        m_headers.push_back(header);
        m_views.push_back(view);
    };
    if (m_headers.empty()) {
        add(tr("Gallery"), 0, 0);
        m_views.front()->setAccessibleName(tr("Pictures"));
        m_views.front()->setAccessibleDescription(
            tr("The pictures found on the page; the ticked ones are saved"));
    }
    // The gallery's view is reused, so its row count is set anew here; a model without sections
    // leaves it empty.
    m_views.front()->SetRows(0, sections.empty() ? 0 : sections.front().count);
    for (std::size_t i = 1; i < sections.size(); ++i) {
        add(Title(static_cast<int>(i)), sections[i].first, sections[i].count);
        m_views.back()->setAccessibleName(Title(static_cast<int>(i)));
    }
    ShowSections();
    UpdateCounts();
    // New headers know nothing of an earlier SetChangeable, so the remembered state is applied
    // again.
    SetChangeable(m_changeable);
    emit SectionsMade();
}

void PictureGrid::ShowSections() {
    const std::vector<GallerySection>& sections = m_model->Sections();
    // Starts at 1 because the gallery is not hidden by either box. A section that is no option
    // group follows the description box.
    for (std::size_t i = 1; i < m_headers.size() && i < sections.size(); ++i) {
        const bool shown = sections[i].part == GalleryTile::Part::Option ? m_model->ShowsOptions()
                                                                         : m_model->ShowsDescription();
        m_headers[i]->setVisible(shown);
        m_views[i]->setVisible(shown);
    }
}

void PictureGrid::UpdateCounts() {
    const std::vector<GallerySection>& sections = m_model->Sections();
    for (std::size_t i = 0; i < m_headers.size(); ++i) {
        // The gallery's header exists even when the model has no sections; it then shows 0 of 0.
        const int count = i < sections.size() ? sections[i].count : 0;
        m_headers[i]->SetTicked(i < sections.size() ? m_model->TickedIn(static_cast<int>(i)) : 0, count);
    }
}

void PictureGrid::SetChangeable(bool changeable) {
    m_changeable = changeable;
    m_optionPictures->setEnabled(changeable);
    m_descriptionPictures->setEnabled(changeable);
    for (SectionHeader* header : m_headers)
        header->SetChangeable(changeable);
}

}  // namespace fotomanta
