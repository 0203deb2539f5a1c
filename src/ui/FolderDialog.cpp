#include "ui/FolderDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/CentredOn.h"

namespace fotomanta {
namespace {

constexpr const char* kTitle = "浏览文件夹";
constexpr QSize kInitialSize(360, 420);

// How far a shown window's frame reaches beyond its client area on each side.
QMargins FrameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

}  // namespace

FolderDialog::FolderDialog(const QString& prompt, QWidget* parent)
    : QDialog(parent),
      m_prompt(new QLabel(prompt, this)),
      m_model(new QFileSystemModel(this)),
      m_tree(new QTreeView(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(QString::fromUtf8(kTitle));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_prompt->setTextFormat(Qt::PlainText);
    m_prompt->setWordWrap(true);

    // Folders only; files are never listed.
    m_model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(true);
    m_model->setRootPath(QDir::rootPath());
    m_tree->setModel(m_model);
    // The tree starts at the top of the file system, so every folder is reachable.
    m_tree->setRootIndex(QModelIndex());
    m_tree->expand(m_model->index(QDir::rootPath()));
    m_tree->setHeaderHidden(true);
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setAccessibleName(prompt);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FolderDialog::UpdateOkButton);
    // An opened folder shows its folders: at once where they are known, else once they are read.
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex& folder) {
        m_opened = folder;
        ShowChildren(folder);
    });
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
        if (m_opened.isValid() && m_model->filePath(m_opened) == path)
            ShowChildren(m_opened);
    });
    resize(kInitialSize);
    UpdateOkButton();
}

std::optional<QString> FolderDialog::Choose(const QString& prompt, QWidget* near) {
    FolderDialog dialog(prompt, near);
    dialog.CentreOnScreenNearest(near);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString folder = dialog.SelectedFolder();
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

QString FolderDialog::SelectedFolder() const {
    const QModelIndexList rows = m_tree->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return {};
    return QDir::toNativeSeparators(m_model->filePath(rows.first()));
}

bool FolderDialog::Select(const QString& folder) {
    const QModelIndex index = m_model->index(folder);
    if (!index.isValid() || !m_model->isDir(index))
        return false;
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
    return true;
}

QString FolderDialog::Prompt() const {
    return m_prompt->text();
}

void FolderDialog::CentreOnScreenNearest(const QWidget* near) {
    QScreen* screen = nullptr;
    if (near != nullptr)
        screen = QGuiApplication::screenAt(near->frameGeometry().center());
    if (screen == nullptr && near != nullptr)
        screen = near->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // Before its first show the dialog has no frame yet; the main window's, drawn by the same
    // window manager, stands in for it, so that the outer size is centred and not the client area.
    const QSize outer = size().grownBy(near != nullptr ? FrameMargins(*near) : QMargins());
    // The whole screen, not its work area. Moved before it is first shown, a window is placed by
    // its outer top-left corner.
    move(CentredOn(screen->geometry(), outer));
}

void FolderDialog::ShowChildren(const QModelIndex& folder) {
    const int children = m_model->rowCount(folder);
    if (children == 0 || !m_tree->isExpanded(folder))
        return;
    // The last child into view first, then the folder itself, so that a folder with more children
    // than the view holds stands at the top with as many of them as fit below it.
    m_tree->scrollTo(m_model->index(children - 1, 0, folder), QAbstractItemView::EnsureVisible);
    m_tree->scrollTo(folder, QAbstractItemView::EnsureVisible);
}

void FolderDialog::UpdateOkButton() {
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_tree->selectionModel()->selectedRows().isEmpty());
}

}  // namespace fotomanta
