#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QStringList>
#include <array>
#include <vector>

#include "gallery/GallerySection.h"
#include "gallery/GalleryTile.h"

namespace fotomanta {

// Whether a change of a model's `roles` (all of them when empty) may have moved a tick.
inline bool TicksIn(const QList<int>& roles) {
    return roles.isEmpty() || roles.contains(Qt::CheckStateRole);
}

// The pictures of one item as a list of tiles, in sections: the gallery, one section per option
// group, the description; the video, where the page names one, is one more tile of the gallery's
// section, previewed by its cover. Every picture has its row, shown or not; the views show the sections
// of the parts that are shown. Each tile shows its number in its part (for an option, its name)
// and, once fetched, its preview and size in pixels ("3 · 800×800"), whether it is ticked, and
// names itself to screen readers by its file ("1.jpg") once saved, with its state as the
// description.
class GalleryModel : public QAbstractListModel {
    Q_OBJECT

public:
    // `previewSize` is the largest preview a tile keeps.
    GalleryModel(QSize previewSize, QObject* parent);

    // Puts the pictures of a newly read item in the grid, all ticked: a tile for each picture of
    // its plan, in the plan's order, the video's (part Video) in the gallery's section; `item`
    // gives the shop and the video's length.
    void SetPlan(const std::vector<PlannedPicture>& plan, const ItemPage& item = {});
    // The shop of the item shown.
    Shop ItemShop() const { return m_shop; }
    // Puts a gallery and options without groups in the grid, all ticked.
    void SetPictures(const QStringList& pictures, const QStringList& options);
    // Forgets every picture.
    void Clear();
    // Shows the option pictures after the gallery, or hides them.
    void SetShowOptions(bool show);
    // True while the option pictures are shown.
    bool ShowsOptions() const { return m_showOptions; }
    // Shows the description's pictures, or hides them.
    void SetShowDescription(bool show);
    // True while the description's pictures are shown.
    bool ShowsDescription() const { return m_showDescription; }
    // True when the tile of `row` is in a part that is shown.
    bool Shown(int row) const;

    // The sections, in grid order.
    const std::vector<GallerySection>& Sections() const { return m_sections; }
    // How many tiles of section `section` are ticked.
    int TickedIn(int section) const;
    // Ticks or unticks every tile of section `section`; refused during a download.
    void SetSectionTicked(int section, bool ticked);

    // The shown rows whose pictures are ticked, in grid order.
    std::vector<int> TickedRows() const;
    // The planned pictures of `rows`, in their order.
    std::vector<PlannedPicture> PlannedOf(const std::vector<int>& rows) const;
    // How many shown rows are ticked; kept as ticks change, so that asking costs nothing.
    int TickedCount() const;
    // The address of the picture in `row`.
    QString Address(int row) const;
    // The tile in `row`.
    const GalleryTile& Tile(int row) const;
    // How many of the page's pictures are shown; hidden parts are not counted.
    int Count() const;
    // How many pictures the page's gallery has.
    int GalleryCount() const { return CountOf(GalleryTile::Part::Gallery); }
    // How many option pictures the page has, shown or not.
    int OptionCount() const { return CountOf(GalleryTile::Part::Option); }
    // How many pictures the page's description has, shown or not.
    int DescriptionCount() const { return CountOf(GalleryTile::Part::Description); }

    // A download of `rows` begins: their tiles wait, the others stay as they are; ticks are fixed
    // until it ends.
    void BeginRun(const std::vector<int>& rows);
    // The download ends; tiles still waiting or being fetched were stopped.
    void EndRun();
    // Picture `row` is being fetched.
    void SetFetching(int row);
    // Picture `row` is being fetched for its preview; only a tile found so far shows it.
    void SetPreviewFetching(int row);
    // Picture `row` is saved as `fileName`.
    void SetSaved(int row, const QString& fileName);
    // The scaled picture of `row`, once decoded (may be null), and its size in pixels (invalid
    // when unknown); a picture found so far is now fetched.
    void SetPreview(int row, const QImage& preview, QSize pixels);
    // Picture `row` failed: `words` for the user, `details` as the run said it.
    void SetFailed(int row, const QString& words, const QString& details);
    // The preview's fetching of `row` was stopped before it came; a tile the run fetches stays so.
    void SetNotFetched(int row);

    // QAbstractListModel.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A part was shown or hidden.
    void ShownChanged();

private:
    GalleryTile& MutableTile(int row);
    // Whether `row` is part of the running download.
    bool InRun(int row) const;
    QString StateText(const GalleryTile& tile) const;
    QString DisplayText(const GalleryTile& tile) const;
    int PictureCount() const { return static_cast<int>(m_tiles.size()); }
    int CountOf(GalleryTile::Part part) const;
    void Changed(int row, const QList<int>& roles);
    void SetTicked(GalleryTile& tile, bool ticked);

    QSize m_previewSize;
    std::vector<GalleryTile> m_tiles;
    std::vector<GallerySection> m_sections;
    // How many tiles of each part are ticked, by GalleryTile::Part.
    std::array<int, 4> m_tickedOf{};
    Shop m_shop = Shop::Unknown;
    std::int64_t m_videoSeconds = 0;
    bool m_showOptions = false;
    bool m_showDescription = false;
    bool m_running = false;
    // The rows of the running download; only they stop with it.
    std::vector<int> m_runRows;
};

}  // namespace fotomanta
