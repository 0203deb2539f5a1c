/*
 * Lays out a save-folder row above a progress-and-buttons row and turns button clicks into
 * signals. The bar keeps no state of a run: each click goes straight out as a signal, and whoever
 * owns the bar pushes the results back through SetSaveFolder, SetCount and Enable. The folder's
 * text lives only in the line edit, so SaveFolder reads what stands there at the moment of the
 * call.
 */
#include "gallery/RunBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace fotomanta {

RunBar::RunBar(QWidget* parent)
    : QWidget(parent),
      m_saveFolderLabel(new QLabel(this)),
      m_saveFolder(new QLineEdit(this)),
      m_change(new QPushButton(this)),
      m_progress(new QProgressBar(this)),
      m_download(new QPushButton(this)),
      m_cancel(new QPushButton(this)),
      m_openFolder(new QPushButton(this)) {
    // The label's mnemonic moves the focus to its buddy, so Alt+F lands in the folder field.
    m_saveFolderLabel->setBuddy(m_saveFolder);
    // Not 0 to 0, which QProgressBar shows as a moving busy indicator instead of an empty bar.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(true);
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter typed in the
    // folder field could then press one of them.
    for (QPushButton* button : {m_change, m_download, m_cancel, m_openFolder})
        button->setAutoDefault(false);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_saveFolderLabel);
    folderRow->addWidget(m_saveFolder, 1);
    folderRow->addWidget(m_change);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(m_progress, 1);
    runRow->addWidget(m_download);
    runRow->addWidget(m_cancel);
    runRow->addWidget(m_openFolder);
    // Constructed on this widget, the outer layout belongs to it, and addLayout below hands it
    // both rows, so nothing here needs deleting.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(folderRow);
    layout->addLayout(runRow);

    m_saveFolderLabel->setText(tr("Save &folder:"));
    m_saveFolder->setAccessibleName(tr("Save folder"));
    m_change->setText(tr("C&hange…"));
    m_change->setAccessibleName(tr("Change…"));
    m_change->setToolTip(tr("Choose the folder the pictures are saved in"));
    m_progress->setAccessibleName(tr("Progress"));
    //: The progress bar: pictures done of all pictures of the download.
    m_progress->setFormat(tr("%v of %m"));
    m_download->setText(tr("&Download"));
    m_download->setAccessibleName(tr("Download"));
    m_cancel->setText(tr("&Cancel"));
    m_cancel->setAccessibleName(tr("Cancel"));
    m_openFolder->setText(tr("Open fo&lder"));
    m_openFolder->setAccessibleName(tr("Open folder"));
    m_openFolder->setToolTip(tr("Open the folder of the last download in the file manager"));

    connect(m_change, &QPushButton::clicked, this, &RunBar::ChangePressed);
    connect(m_download, &QPushButton::clicked, this, &RunBar::DownloadPressed);
    connect(m_cancel, &QPushButton::clicked, this, &RunBar::CancelPressed);
    connect(m_openFolder, &QPushButton::clicked, this, &RunBar::OpenFolderPressed);
}

QString RunBar::SaveFolder() const {
    return m_saveFolder->text().trimmed();
}

void RunBar::SetSaveFolder(const QString& folder) {
    m_saveFolder->setText(folder);
}

// A total of 0 still gives the range 0 to 1, so the bar stays empty rather than turning busy.
void RunBar::SetCount(int done, int total) {
    // The range first, so that a value above the old maximum is not refused.
    m_progress->setRange(0, std::max(1, total));
    m_progress->setValue(done);
}

// The folder field and its Change button share one flag, so the folder cannot be changed by one
// way while the other is locked.
void RunBar::Enable(bool folderChangeable, bool downloadable, bool cancellable, bool openable) {
    m_saveFolder->setEnabled(folderChangeable);
    m_change->setEnabled(folderChangeable);
    m_download->setEnabled(downloadable);
    m_cancel->setEnabled(cancellable);
    m_openFolder->setEnabled(openable);
}

}  // namespace fotomanta
