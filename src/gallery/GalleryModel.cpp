#include "gallery/GalleryModel.h"

#include <QApplication>
#include <QStyle>

namespace fotomanta {
namespace {

GalleryTile MakeTile(const QString& address, bool option) {
    GalleryTile tile;
    tile.address = address;
    tile.option = option;
    return tile;
}

}  // namespace

GalleryModel::GalleryModel(QSize previewSize, QObject* parent)
    : QAbstractListModel(parent), m_previewSize(previewSize) {}

void GalleryModel::SetPictures(const QStringList& pictures, const QStringList& options) {
    beginResetModel();
    m_pictures.clear();
    m_options.clear();
    for (const QString& address : pictures)
        m_pictures.push_back(MakeTile(address, false));
    for (const QString& address : options)
        m_options.push_back(MakeTile(address, true));
    m_running = false;
    endResetModel();
}

void GalleryModel::Clear() {
    SetPictures({}, {});
}

void GalleryModel::SetShowOptions(bool show) {
    if (show == m_showOptions || m_running)
        return;
    const int first = static_cast<int>(m_pictures.size());
    const int count = static_cast<int>(m_options.size());
    if (count == 0) {
        m_showOptions = show;
        return;
    }
    if (show) {
        beginInsertRows(QModelIndex(), first, first + count - 1);
        m_showOptions = true;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), first, first + count - 1);
        m_showOptions = false;
        endRemoveRows();
    }
}

std::vector<int> GalleryModel::TickedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < rowCount(); ++row) {
        if (Tile(row).ticked)
            rows.push_back(row);
    }
    return rows;
}

QString GalleryModel::Address(int row) const {
    return Tile(row).address;
}

const GalleryTile& GalleryModel::Tile(int row) const {
    const auto index = static_cast<std::size_t>(row);
    return index < m_pictures.size() ? m_pictures[index] : m_options[index - m_pictures.size()];
}

GalleryTile& GalleryModel::MutableTile(int row) {
    return const_cast<GalleryTile&>(Tile(row));
}

void GalleryModel::BeginRun(const std::vector<int>& rows) {
    m_running = true;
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
    for (int row = 0; row < rowCount(); ++row) {
        GalleryTile& tile = MutableTile(row);
        if (tile.state == GalleryTile::State::Waiting || tile.state == GalleryTile::State::Fetching)
            tile.state = GalleryTile::State::Stopped;
    }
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
    if (tile.state == GalleryTile::State::Found || (!m_running && tile.state == GalleryTile::State::Fetching))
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
    if (tile.state != GalleryTile::State::Fetching)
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
    return static_cast<int>(m_pictures.size() + (m_showOptions ? m_options.size() : 0));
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

QString GalleryModel::DisplayText(int row, const GalleryTile& tile) const {
    QString text = QString::number(row + 1);
    if (tile.pixels.isValid())
        //: A tile's caption: its number in the grid and the picture's width and height in pixels.
        text = tr("%1 · %2×%3").arg(row + 1).arg(tile.pixels.width()).arg(tile.pixels.height());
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
            return DisplayText(index.row(), tile);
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
            return tile.address + QLatin1Char('\n') + StateText(tile) +
                   (tile.details.isEmpty() ? QString() : QLatin1Char('\n') + tile.details);
        case Qt::AccessibleTextRole:
            //: A picture's name for screen readers before its file name is known.
            return tile.fileName.isEmpty() ? tr("Picture %1").arg(index.row() + 1) : tile.fileName;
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
    tile.ticked = value.value<Qt::CheckState>() == Qt::Checked;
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
    // A hidden tile changes unseen.
    if (row >= rowCount())
        return;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, roles);
}

}  // namespace fotomanta
