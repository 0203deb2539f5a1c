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

namespace fotomanta {
namespace {

constexpr const char* kTitle = "浏览文件夹";
constexpr QSize kInitialSize(360, 420);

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

    // Folders only, hidden ones included as the file system has them; files are never listed.
    m_model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives | QDir::Hidden);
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
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FolderDialog::UpdateOkButton);
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FolderDialog::UpdateOkButton);
    resize(kInitialSize);
    UpdateOkButton();
}

std::optional<QString> FolderDialog::Choose(const QString& prompt, QWidget* near) {
    FolderDialog dialog(prompt, near);
    dialog.m_near = near;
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

void FolderDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreenNearest(m_near);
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
    // The whole screen, not its work area; each half rounded toward zero.
    const QRect monitor = screen->geometry();
    const QRect frame = frameGeometry();
    move(monitor.left() + (monitor.width() - frame.width()) / 2,
         monitor.top() + (monitor.height() - frame.height()) / 2);
}

void FolderDialog::UpdateOkButton() {
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_tree->selectionModel()->selectedRows().isEmpty());
}

}  // namespace fotomanta
