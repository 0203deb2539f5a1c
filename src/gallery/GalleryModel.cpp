#include "gallery/GalleryModel.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>

namespace fotomanta {
namespace {

// What a tile's caption starts with: the option's name, else the picture's number in the item.
QString Label(const PlannedPicture& planned) {
    if (planned.part == PicturePart::Option && !planned.group.empty() && !planned.name.empty())
        return QString::fromStdU16String(planned.name);
    return QString::number(planned.number);
}

// A length in seconds as a clock shows it: "0:42", "12:05", "1:02:03".
QString ClockText(std::int64_t seconds) {
    const auto two = [](std::int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(two(seconds / 60 % 60), two(seconds % 60));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(two(seconds % 60));
}

}  // namespace

GalleryModel::GalleryModel(QSize previewSize, QObject* parent)
    : QAbstractListModel(parent), m_previewSize(previewSize) {}

void GalleryModel::SetPlan(const std::vector<PlannedPicture>& plan, const ItemPage& item) {
    beginResetModel();
    m_shop = item.shop;
    m_videoSeconds = item.videoSeconds;
    m_tiles.clear();
    m_sections.clear();
    m_sections.push_back({GalleryTile::Part::Gallery, {}, 0, 0});
    for (const PlannedPicture& planned : plan) {
        const QString group = QString::fromStdU16String(planned.group);
        const GallerySection& last = m_sections.back();
        // The gallery's section is there from the start, and holds the video too; an option group,
        // or the description, begins a section where it begins in the plan.
        if (planned.part != GalleryTile::Part::Gallery && planned.part != GalleryTile::Part::Video &&
            (last.part != planned.part || last.group != group))
            m_sections.push_back({planned.part, group, static_cast<int>(m_tiles.size()), 0});
        GalleryTile tile;
        tile.planned = planned;
        m_tiles.push_back(std::move(tile));
    }
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        const int end =
            i + 1 < m_sections.size() ? m_sections[i + 1].first : static_cast<int>(m_tiles.size());
        m_sections[i].count = end - m_sections[i].first;
    }
    m_tickedOf = {GalleryCount(), OptionCount(), DescriptionCount(), CountOf(GalleryTile::Part::Video)};
    m_running = false;
    endResetModel();
}

void GalleryModel::SetPictures(const QStringList& pictures, const QStringList& options) {
    ItemPage item;
    for (const QString& address : pictures)
        item.gallery.push_back(address.toStdU16String());
    for (const QString& address : options)
        item.options.push_back({{}, {}, address.toStdU16String()});
    SetPlan(PlanItemPictures(item, ItemParts{true, true}));
}

void GalleryModel::Clear() {
    SetPlan({});
}

void GalleryModel::SetShowOptions(bool show) {
    if (show == m_showOptions || m_running)
        return;
    m_showOptions = show;
    emit ShownChanged();
}

void GalleryModel::SetShowDescription(bool show) {
    if (show == m_showDescription || m_running)
        return;
    m_showDescription = show;
    emit ShownChanged();
}

bool GalleryModel::Shown(int row) const {
    switch (Tile(row).planned.part) {
        case GalleryTile::Part::Gallery:
        case GalleryTile::Part::Video:
            return true;
        case GalleryTile::Part::Option:
            return m_showOptions;
        case GalleryTile::Part::Description:
            return m_showDescription;
    }
    return false;
}

int GalleryModel::CountOf(GalleryTile::Part part) const {
    return static_cast<int>(std::count_if(m_tiles.begin(), m_tiles.end(), [part](const GalleryTile& tile) {
        return tile.planned.part == part;
    }));
}

int GalleryModel::Count() const {
    int count = 0;
    for (int row = 0; row < rowCount(); ++row)
        count += Shown(row) ? 1 : 0;
    return count;
}

int GalleryModel::TickedIn(int section) const {
    const GallerySection& at = m_sections[static_cast<std::size_t>(section)];
    int ticked = 0;
    for (int row = at.first; row < at.first + at.count; ++row)
        ticked += Tile(row).ticked ? 1 : 0;
    return ticked;
}

void GalleryModel::SetSectionTicked(int section, bool ticked) {
    if (m_running || section < 0 || static_cast<std::size_t>(section) >= m_sections.size())
        return;
    const GallerySection& at = m_sections[static_cast<std::size_t>(section)];
    if (at.count == 0)
        return;
    for (int row = at.first; row < at.first + at.count; ++row)
        SetTicked(MutableTile(row), ticked);
    emit dataChanged(index(at.first), index(at.first + at.count - 1),
                     {Qt::CheckStateRole, Qt::AccessibleDescriptionRole, Qt::ToolTipRole});
}

std::vector<int> GalleryModel::TickedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < rowCount(); ++row) {
        if (Shown(row) && Tile(row).ticked)
            rows.push_back(row);
    }
    return rows;
}

int GalleryModel::TickedCount() const {
    using Part = GalleryTile::Part;
    return m_tickedOf[static_cast<std::size_t>(Part::Gallery)] +
           m_tickedOf[static_cast<std::size_t>(Part::Video)] +
           (m_showOptions ? m_tickedOf[static_cast<std::size_t>(Part::Option)] : 0) +
           (m_showDescription ? m_tickedOf[static_cast<std::size_t>(Part::Description)] : 0);
}

void GalleryModel::SetTicked(GalleryTile& tile, bool ticked) {
    if (tile.ticked == ticked)
        return;
    tile.ticked = ticked;
    m_tickedOf[static_cast<std::size_t>(tile.planned.part)] += ticked ? 1 : -1;
}

std::vector<PlannedPicture> GalleryModel::PlannedOf(const std::vector<int>& rows) const {
    std::vector<PlannedPicture> planned;
    planned.reserve(rows.size());
    for (const int row : rows)
        planned.push_back(Tile(row).planned);
    return planned;
}

QString GalleryModel::Address(int row) const {
    return QString::fromStdU16String(Tile(row).planned.address);
}

const GalleryTile& GalleryModel::Tile(int row) const {
    return m_tiles[static_cast<std::size_t>(row)];
}

bool GalleryModel::InRun(int row) const {
    return m_running && std::find(m_runRows.begin(), m_runRows.end(), row) != m_runRows.end();
}

GalleryTile& GalleryModel::MutableTile(int row) {
    return m_tiles[static_cast<std::size_t>(row)];
}

void GalleryModel::BeginRun(const std::vector<int>& rows) {
    m_running = true;
    m_runRows = rows;
    // What the last download made of a tile is forgotten; its preview stays, and a picture that
    // failed is tried again when ticked.
    for (int row = 0; row < rowCount(); ++row) {
        GalleryTile& tile = MutableTile(row);
        tile.fileName.clear();
        if (tile.state == GalleryTile::State::Saved || tile.state == GalleryTile::State::Stopped)
            tile.state = tile.preview.isNull() ? GalleryTile::State::Found : GalleryTile::State::Fetched;
    }
    for (const int row : rows) {
        GalleryTile& tile = MutableTile(row);
        tile.state = GalleryTile::State::Waiting;
        tile.failure.clear();
        tile.details.clear();
    }
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

void GalleryModel::EndRun() {
    m_running = false;
    // An unticked tile still fetched for its preview is no part of the run.
    for (const int row : m_runRows) {
        if (row < 0 || row >= rowCount())
            continue;
        GalleryTile& tile = MutableTile(row);
        if (tile.state == GalleryTile::State::Waiting || tile.state == GalleryTile::State::Fetching)
            tile.state = GalleryTile::State::Stopped;
    }
    m_runRows.clear();
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

void GalleryModel::SetFetching(int row) {
    if (row < 0 || row >= PictureCount())
        return;
    GalleryTile& tile = MutableTile(row);
    if (tile.state == GalleryTile::State::Saved)
        return;
    tile.state = GalleryTile::State::Fetching;
    Changed(row, {Qt::DecorationRole, Qt::AccessibleDescriptionRole, Qt::ToolTipRole});
}

void GalleryModel::SetPreviewFetching(int row) {
    if (row < 0 || row >= PictureCount())
        return;
    // Previews are fetched beside a download, whose state of a tile (waiting, saved, failed) is the
    // run's: a late report of the preview's fetch leaves it.
    GalleryTile& tile = MutableTile(row);
    if (tile.state != GalleryTile::State::Found)
        return;
    tile.state = GalleryTile::State::Fetching;
    Changed(row, {Qt::DecorationRole, Qt::AccessibleDescriptionRole, Qt::ToolTipRole});
}

void GalleryModel::SetSaved(int row, const QString& fileName) {
    if (row < 0 || row >= PictureCount())
        return;
    GalleryTile& tile = MutableTile(row);
    tile.state = GalleryTile::State::Saved;
    tile.fileName = fileName;
    Changed(row,
            {Qt::DecorationRole, Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole, Qt::ToolTipRole});
}

void GalleryModel::SetPreview(int row, const QImage& preview, QSize pixels) {
    if (row < 0 || row >= PictureCount())
        return;
    GalleryTile& tile = MutableTile(row);
    tile.pixels = pixels;
    // During a download the state of a tile in the run is the run's; the others are only previewed.
    if (tile.state == GalleryTile::State::Found ||
        (!InRun(row) && tile.state == GalleryTile::State::Fetching))
        tile.state = GalleryTile::State::Fetched;
    // The preview arrives already scaled; this only guards the tile's size.
    QImage kept = preview;
    if (kept.width() > m_previewSize.width() || kept.height() > m_previewSize.height())
        kept = kept.scaled(m_previewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    tile.preview = kept.isNull() ? QPixmap() : QPixmap::fromImage(kept);
    Changed(row, {Qt::DisplayRole, Qt::DecorationRole, Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole,
                  Qt::ToolTipRole});
}

void GalleryModel::SetNotFetched(int row) {
    if (row < 0 || row >= PictureCount())
        return;
    GalleryTile& tile = MutableTile(row);
    if (tile.state != GalleryTile::State::Fetching || InRun(row))
        return;
    tile.state = GalleryTile::State::Found;
    Changed(row, {Qt::DecorationRole, Qt::AccessibleDescriptionRole, Qt::ToolTipRole});
}

void GalleryModel::SetFailed(int row, const QString& words, const QString& details) {
    if (row < 0 || row >= PictureCount())
        return;
    GalleryTile& tile = MutableTile(row);
    tile.state = GalleryTile::State::Failed;
    tile.failure = words;
    tile.details = details;
    Changed(row, {Qt::DisplayRole, Qt::DecorationRole, Qt::AccessibleDescriptionRole, Qt::ToolTipRole});
}

int GalleryModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return static_cast<int>(m_tiles.size());
}

QString GalleryModel::StateText(const GalleryTile& tile) const {
    switch (tile.state) {
        case GalleryTile::State::Found:
        case GalleryTile::State::Fetched:
            return tile.ticked ? tr("Ticked; saved by Download") : tr("Not ticked; not saved");
        case GalleryTile::State::Waiting:
            return tr("Waiting");
        case GalleryTile::State::Fetching:
            return tr("Downloading");
        case GalleryTile::State::Saved:
            return tr("Saved as %1").arg(tile.fileName);
        case GalleryTile::State::Failed:
            return tr("Failed: %1").arg(tile.failure);
        case GalleryTile::State::Stopped:
            return tr("Not saved: the download was stopped");
    }
    return {};
}

QString GalleryModel::DisplayText(const GalleryTile& tile) const {
    const QString label = Label(tile.planned);
    QString text = label;
    if (tile.planned.part == GalleryTile::Part::Video)
        //: The video's tile: its caption, with its length as a clock shows it where the page says.
        text = m_videoSeconds > 0 ? tr("Video · %1").arg(ClockText(m_videoSeconds)) : tr("Video");
    else if (tile.pixels.isValid())
        //: A tile's caption: its number in its part (or its option's name) and the picture's width
        //: and height in pixels.
        text = tr("%1 · %2×%3").arg(label).arg(tile.pixels.width()).arg(tile.pixels.height());
    if (tile.state == GalleryTile::State::Failed)
        text += QLatin1Char('\n') + tr("Failed");
    else if (tile.state == GalleryTile::State::Stopped)
        text += QLatin1Char('\n') + tr("Stopped");
    return text;
}

QVariant GalleryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const GalleryTile& tile = Tile(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return DisplayText(tile);
        case Qt::DecorationRole: {
            if (!tile.preview.isNull())
                return tile.preview;
            QStyle* style = QApplication::style();
            switch (tile.state) {
                case GalleryTile::State::Failed:
                    return style->standardIcon(QStyle::SP_MessageBoxWarning);
                case GalleryTile::State::Fetching:
                    return style->standardIcon(QStyle::SP_ArrowDown);
                case GalleryTile::State::Stopped:
                    return style->standardIcon(QStyle::SP_BrowserStop);
                default:
                    return style->standardIcon(QStyle::SP_FileIcon);
            }
        }
        case Qt::CheckStateRole:
            return tile.ticked ? Qt::Checked : Qt::Unchecked;
        case Qt::ToolTipRole:
            return QString::fromStdU16String(tile.planned.address) + QLatin1Char('\n') + StateText(tile) +
                   (tile.details.isEmpty() ? QString() : QLatin1Char('\n') + tile.details);
        case Qt::AccessibleTextRole:
            if (!tile.fileName.isEmpty())
                return tile.fileName;
            if (tile.planned.part == GalleryTile::Part::Video)
                return tr("Video");
            //: A picture's name for screen readers before its file name is known.
            return tr("Picture %1").arg(index.row() + 1);
        case Qt::AccessibleDescriptionRole:
            return StateText(tile);
        default:
            return {};
    }
}

bool GalleryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || m_running)
        return false;
    GalleryTile& tile = MutableTile(index.row());
    SetTicked(tile, value.value<Qt::CheckState>() == Qt::Checked);
    Changed(index.row(), {Qt::CheckStateRole, Qt::AccessibleDescriptionRole, Qt::ToolTipRole});
    return true;
}

Qt::ItemFlags GalleryModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (!m_running)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void GalleryModel::Changed(int row, const QList<int>& roles) {
    const QModelIndex at = index(row);
    emit dataChanged(at, at, roles);
}

}  // namespace fotomanta
