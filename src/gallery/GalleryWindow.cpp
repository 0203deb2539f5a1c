#include "gallery/GalleryWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "gallery/FolderOpener.h"
#include "gallery/GalleryIcon.h"
#include "gallery/GalleryModel.h"
#include "gallery/GallerySettings.h"
#include "gallery/PageFileDialog.h"
#include "gallery/PageInput.h"
#include "gallery/PlainWords.h"
#include "gallery/SaveFolderDialog.h"
#include "gallery/ThreadHandoff.h"
#include "platform/CancelSignal.h"
#include "ui/FailureDisplay.h"
#include "ui/QtText.h"

#ifndef FOTOMANTA_VERSION
#define FOTOMANTA_VERSION "unknown"
#endif

namespace fotomanta {
namespace {

// The largest preview a tile keeps, and the tile itself: room for the preview and two lines.
constexpr QSize kPreviewSize(128, 128);
constexpr QSize kTileSize(156, 180);
constexpr QSize kInitialSize(960, 680);
// How long the changes of tiles gather before they are painted: a frame at 30 a second.
constexpr int kBatchMs = 33;

ClientSettings GalleryClientSettings(const GalleryWindowOptions& options) {
    ClientSettings settings;
    settings.allowHttps = true;
    settings.extraAuthorityFile = options.extraAuthorityFile;
    settings.userAgent = "fotomanta/" FOTOMANTA_VERSION;
    return settings;
}

}  // namespace

GalleryWindow::GalleryWindow(GalleryWindowOptions options)
    : QWidget(nullptr), m_options(std::move(options)), m_model(new GalleryModel(kPreviewSize, this)) {
    setWindowIcon(GalleryIcon());
    CreateControls();
    SetTexts();
    SetTabOrder();
    AcceptDropsEverywhere();
    resize(kInitialSize);
    // Before the first show, so that the window appears where it was left.
    const QByteArray geometry = GallerySettings::WindowGeometry();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    m_saveFolder->setText(GallerySettings::SaveFolder());
    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, [this] { Guarded([this] { ApplyLater(); }); });
    StartThread();
    Update();
    m_page->setFocus(Qt::OtherFocusReason);
}

void GalleryWindow::Later(std::function<void()> change) {
    m_later.push_back(std::move(change));
    if (!m_batch.isActive())
        m_batch.start();
}

void GalleryWindow::ApplyLater() {
    m_batch.stop();
    std::vector<std::function<void()>> changes;
    changes.swap(m_later);
    for (const std::function<void()>& change : changes)
        change();
    // QProgressBar paints itself at once when its value moves; once a batch is enough.
    if (m_phase == Phase::Downloading || m_phase == Phase::Finished)
        m_progress->setValue(m_done);
}

GalleryWindow::~GalleryWindow() {
    StopThread();
}

void GalleryWindow::CreateControls() {
    m_pageLabel = new QLabel(this);
    m_page = new QLineEdit(this);
    m_page->setClearButtonEnabled(true);
    m_pageLabel->setBuddy(m_page);
    m_openSaved = new QPushButton(this);

    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detailsButton = new QToolButton(this);
    m_detailsButton->setCheckable(true);
    m_detailsButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_details = new QPlainTextEdit(this);
    m_details->setReadOnly(true);
    m_details->setMaximumHeight(fontMetrics().lineSpacing() * 6);
    m_details->setVisible(false);
    m_detailsButton->setVisible(false);

    m_grid = new QListView(this);
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setUniformItemSizes(true);
    // A fixed grid reserved up front, so that tiles do not move when their pictures arrive.
    m_grid->setGridSize(kTileSize);
    m_grid->setIconSize(kPreviewSize);
    m_grid->setWordWrap(true);
    m_grid->setTextElideMode(Qt::ElideMiddle);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setModel(m_model);

    m_optionPictures = new QCheckBox(this);

    m_saveFolderLabel = new QLabel(this);
    m_saveFolder = new QLineEdit(this);
    m_saveFolderLabel->setBuddy(m_saveFolder);
    m_change = new QPushButton(this);

    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(true);
    m_download = new QPushButton(this);
    m_cancel = new QPushButton(this);
    m_openFolder = new QPushButton(this);
    for (QPushButton* button : {m_openSaved, m_change, m_download, m_cancel, m_openFolder})
        button->setAutoDefault(false);

    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(m_pageLabel);
    pageRow->addWidget(m_page, 1);
    pageRow->addWidget(m_openSaved);
    auto* messageRow = new QHBoxLayout;
    messageRow->addWidget(m_message, 1);
    messageRow->addWidget(m_detailsButton, 0, Qt::AlignTop);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_saveFolderLabel);
    folderRow->addWidget(m_saveFolder, 1);
    folderRow->addWidget(m_change);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(m_progress, 1);
    runRow->addWidget(m_download);
    runRow->addWidget(m_cancel);
    runRow->addWidget(m_openFolder);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pageRow);
    layout->addLayout(messageRow);
    layout->addWidget(m_details);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_optionPictures);
    layout->addLayout(folderRow);
    layout->addLayout(runRow);

    connect(m_page, &QLineEdit::returnPressed, this,
            [this] { Guarded([this] { OpenPage(PageFromUserText(m_page->text())); }); });
    connect(m_openSaved, &QPushButton::clicked, this, [this] { Guarded([this] { OpenSavedPage(); }); });
    connect(m_detailsButton, &QToolButton::toggled, m_details, &QWidget::setVisible);
    connect(m_optionPictures, &QCheckBox::toggled, this, [this](bool checked) {
        Guarded([this, checked] {
            m_model->SetShowOptions(checked);
            if (m_phase == Phase::Found || m_phase == Phase::Finished)
                m_progress->setRange(0, std::max(1, static_cast<int>(m_model->TickedRows().size())));
            Update();
        });
    });
    connect(m_change, &QPushButton::clicked, this, [this] { Guarded([this] { ChangeSaveFolder(); }); });
    connect(m_download, &QPushButton::clicked, this, [this] { Guarded([this] { Download(); }); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Guarded([this] { Cancel(); }); });
    connect(m_openFolder, &QPushButton::clicked, this, [this] { Guarded([this] { OpenRunFolder(); }); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { Update(); });
}

void GalleryWindow::SetTexts() {
    setWindowTitle(tr("Fotomanta Gallery"));
    m_pageLabel->setText(tr("&Page:"));
    m_page->setAccessibleName(tr("Page"));
    m_page->setPlaceholderText(
        tr("The address of an item page (https://…), or a page saved from the browser"));
    m_openSaved->setText(tr("&Open saved page…"));
    m_openSaved->setAccessibleName(tr("Open saved page…"));
    m_openSaved->setToolTip(tr("Open an item page that the browser saved (.html, .htm)"));
    m_detailsButton->setText(tr("De&tails"));
    m_detailsButton->setAccessibleName(tr("Details"));
    m_details->setAccessibleName(tr("Details"));
    m_grid->setAccessibleName(tr("Pictures"));
    m_grid->setAccessibleDescription(tr("The pictures found on the page; the ticked ones are saved"));
    m_optionPictures->setText(tr("Option p&ictures"));
    m_optionPictures->setAccessibleName(tr("Option pictures"));
    m_optionPictures->setToolTip(
        tr("Also show the pictures of the item's options (colours, sizes) after the gallery"));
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
    ShowMessage(
        tr("Paste the address of an item page above and press Enter, open a page saved from the "
           "browser, or drop either onto this window."));
}

void GalleryWindow::SetTabOrder() {
    QWidget::setTabOrder(m_page, m_openSaved);
    QWidget::setTabOrder(m_openSaved, m_detailsButton);
    QWidget::setTabOrder(m_detailsButton, m_details);
    QWidget::setTabOrder(m_details, m_grid);
    QWidget::setTabOrder(m_grid, m_optionPictures);
    QWidget::setTabOrder(m_optionPictures, m_saveFolder);
    QWidget::setTabOrder(m_saveFolder, m_change);
    QWidget::setTabOrder(m_change, m_download);
    QWidget::setTabOrder(m_download, m_cancel);
    QWidget::setTabOrder(m_cancel, m_openFolder);
}

void GalleryWindow::AcceptDropsEverywhere() {
    // A drop counts wherever it lands; the fields would otherwise take a dropped text as typing.
    setAcceptDrops(true);
    QList<QWidget*> children = findChildren<QWidget*>();
    children.push_back(m_grid->viewport());
    for (QWidget* child : children) {
        child->setAcceptDrops(true);
        child->installEventFilter(this);
    }
}

void GalleryWindow::StartThread() {
    auto* worker = new GalleryWorker(GalleryClientSettings(m_options), kPreviewSize, m_options.localTime);
    worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &GalleryWorker::PageLoaded, this, &GalleryWindow::OnPageLoaded, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PageFailed, this, &GalleryWindow::OnPageFailed, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::RunFolderCreated, this, &GalleryWindow::OnRunFolderCreated,
            Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PictureStarted, this, &GalleryWindow::OnPictureStarted,
            Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PictureSaved, this, &GalleryWindow::OnPictureSaved, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PreviewReady, this, &GalleryWindow::OnPreviewReady, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PictureFailed, this, &GalleryWindow::OnPictureFailed,
            Qt::QueuedConnection);
    connect(worker, &GalleryWorker::RunEnded, this, &GalleryWindow::OnRunEnded, Qt::QueuedConnection);
    m_worker = worker;
    m_thread.setObjectName(QStringLiteral("gallery run"));
    m_thread.start();
}

void GalleryWindow::StopThread() {
    if (!m_thread.isRunning())
        return;
    // The job in hand ends at its next network wait or between pictures; a file being written
    // is completed first. Only then does the thread end, and the worker with it.
    if (m_cancelSignal)
        m_cancelSignal->Raise();
    m_thread.quit();
    m_thread.wait();
    ThreadHandoff::Receive();
}

void GalleryWindow::Post(std::function<void(GalleryWorker&)> job) {
    GalleryWorker* worker = m_worker;
    ThreadHandoff::Send([&] {
        QMetaObject::invokeMethod(
            worker,
            [worker, job = std::move(job)]() mutable {
                ThreadHandoff::Receive();
                job(*worker);
                // What the job carried goes before the window may look again.
                job = nullptr;
                ThreadHandoff::Receive();
            },
            Qt::QueuedConnection);
    });
}

std::shared_ptr<CancelSignal> GalleryWindow::FreshCancel() {
    if (!m_cancelSignal || m_cancelSignal->Raised())
        m_cancelSignal = std::make_shared<CancelSignal>();
    return m_cancelSignal;
}

void GalleryWindow::Guarded(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (...) {
        try {
            const QString message =
                ToQString(FailureMessage(std::current_exception()).value_or(std::u16string()));
            ShowMessage(PlainWords::For(PlainWords::Subject::Run, message), message);
        } catch (...) {
            // Not even the message could be made (no memory left): the window goes on without it.
        }
    }
}

void GalleryWindow::ShowMessage(const QString& words, const QString& details) {
    m_message->setText(words);
    m_details->setPlainText(details);
    m_detailsButton->setVisible(!details.isEmpty());
    if (details.isEmpty())
        m_detailsButton->setChecked(false);
    m_details->setVisible(!details.isEmpty() && m_detailsButton->isChecked());
}

void GalleryWindow::Update() {
    const bool downloading = m_phase == Phase::Downloading;
    const bool havePictures = (m_phase == Phase::Found || m_phase == Phase::Finished) && m_model->Count() > 0;
    m_page->setEnabled(!downloading);
    m_openSaved->setEnabled(!downloading);
    m_optionPictures->setEnabled(!downloading);
    m_saveFolder->setEnabled(!downloading);
    m_change->setEnabled(!downloading);
    m_download->setEnabled(havePictures && !m_model->TickedRows().empty());
    m_cancel->setEnabled(Busy() && !(m_cancelSignal && m_cancelSignal->Raised()));
    m_openFolder->setEnabled(m_phase == Phase::Finished && !m_runFolder.isEmpty());
}

void GalleryWindow::OpenPage(const QString& page) {
    if (m_phase == Phase::Downloading) {
        ShowMessage(tr("A download is running. Cancel it first, then open the next page."));
        return;
    }
    const QString text = page.trimmed();
    if (text.isEmpty()) {
        ShowMessage(tr("Type or paste the address of an item page first."));
        return;
    }
    // A page still being read is no longer wanted; the next page starts a session of its own.
    if (m_cancelSignal)
        m_cancelSignal->Raise();
    m_cancelSignal = std::make_shared<CancelSignal>();
    m_page->setText(text);
    m_later.clear();
    m_model->Clear();
    m_runFolder.clear();
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_phase = Phase::Loading;
    const quint64 job = ++m_job;
    ShowMessage(tr("Reading the page…"));
    Update();
    Post([job, page = ToU16String(text), cancel = m_cancelSignal](GalleryWorker& worker) {
        worker.Load(job, page, cancel);
    });
}

void GalleryWindow::OpenSavedPage() {
    const std::optional<QString> path = PageFileDialog::Choose(this, GallerySettings::PageFolder());
    if (!path)
        return;
    GallerySettings::SetPageFolder(QFileInfo(*path).absolutePath());
    OpenPage(*path);
}

void GalleryWindow::ChangeSaveFolder() {
    const std::optional<QString> folder = SaveFolderDialog::Choose(this, m_saveFolder->text());
    if (!folder)
        return;
    m_saveFolder->setText(QDir::toNativeSeparators(*folder));
    GallerySettings::SetSaveFolder(m_saveFolder->text());
}

void GalleryWindow::Download() {
    if (Busy() || m_model->Count() == 0)
        return;
    const std::vector<int> rows = m_model->TickedRows();
    if (rows.empty()) {
        ShowMessage(tr("Tick at least one picture to download."));
        return;
    }
    const QString saveFolder = m_saveFolder->text().trimmed();
    if (saveFolder.isEmpty()) {
        ShowMessage(tr("Choose a save folder first."));
        return;
    }
    GallerySettings::SetSaveFolder(saveFolder);
    std::vector<std::u16string> pictures;
    for (const int row : rows)
        pictures.push_back(ToU16String(m_model->Address(row)));
    m_later.clear();
    m_runRows = rows;
    m_done = 0;
    m_runFolder.clear();
    m_model->BeginRun(rows);
    m_progress->setRange(0, static_cast<int>(rows.size()));
    m_progress->setValue(0);
    m_phase = Phase::Downloading;
    const quint64 job = ++m_job;
    ShowMessage(tr("Downloading the pictures…"));
    Update();
    Post([job, pictures = std::move(pictures), folder = ToU16String(saveFolder),
          cancel = FreshCancel()](GalleryWorker& worker) { worker.Download(job, pictures, folder, cancel); });
}

void GalleryWindow::Cancel() {
    if (!Busy() || !m_cancelSignal)
        return;
    m_cancelSignal->Raise();
    ShowMessage(tr("Stopping…"));
    Update();
}

void GalleryWindow::OpenRunFolder() {
    if (m_runFolder.isEmpty())
        return;
    if (!FolderOpener::Open(m_runFolder))
        ShowMessage(tr("The file manager could not be started. The pictures are in %1.")
                        .arg(QDir::toNativeSeparators(m_runFolder)));
}

void GalleryWindow::OnPageLoaded(quint64 job, const GalleryPage& page) {
    ThreadHandoff::Receive();
    if (job != m_job)
        return;
    Guarded([&] {
        QStringList pictures;
        for (const std::u16string& picture : page.pictures)
            pictures.push_back(ToQString(picture));
        QStringList options;
        for (const std::u16string& option : page.options)
            options.push_back(ToQString(option));
        m_model->SetPictures(pictures, options);
        m_model->SetShowOptions(m_optionPictures->isChecked());
        m_phase = Phase::Found;
        m_progress->setRange(0, std::max(1, static_cast<int>(m_model->TickedRows().size())));
        m_progress->setValue(0);
        if (options.isEmpty())
            ShowMessage(tr("Pictures found: %1. Untick those you do not want, then press Download.")
                            .arg(pictures.size()));
        else
            ShowMessage(tr("Pictures found: %1, and %2 more of the item's options (tick \"Option pictures\" "
                           "to see them). Untick those you do not want, then press Download.")
                            .arg(pictures.size())
                            .arg(options.size()));
        Update();
    });
    emit PageSettled();
}

void GalleryWindow::OnPageFailed(quint64 job, const std::u16string& failure, bool cancelled) {
    ThreadHandoff::Receive();
    if (job != m_job)
        return;
    Guarded([&] {
        const QString message = ToQString(failure);
        m_phase = Phase::Empty;
        if (cancelled && message.isEmpty())
            ShowMessage(tr("Stopped; the page was not read."));
        else
            ShowMessage(PlainWords::For(PlainWords::Subject::Page, message), message);
        Update();
    });
    emit PageSettled();
}

void GalleryWindow::OnRunFolderCreated(quint64 job, const std::u16string& runFolder) {
    ThreadHandoff::Receive();
    if (job == m_job)
        m_runFolder = ToQString(runFolder);
}

void GalleryWindow::OnPictureStarted(quint64 job, int index) {
    ThreadHandoff::Receive();
    if (job != m_job || index < 0 || static_cast<std::size_t>(index) >= m_runRows.size())
        return;
    Later([this, row = m_runRows[static_cast<std::size_t>(index)]] { m_model->SetFetching(row); });
}

void GalleryWindow::OnPreviewReady(quint64 job, int index, const QImage& preview) {
    ThreadHandoff::Receive();
    if (job != m_job || index < 0 || static_cast<std::size_t>(index) >= m_runRows.size())
        return;
    Guarded([&] {
        Later([this, row = m_runRows[static_cast<std::size_t>(index)], preview] {
            m_model->SetPreview(row, preview);
        });
    });
}

void GalleryWindow::OnPictureSaved(quint64 job, int index, const std::u16string& fileName) {
    ThreadHandoff::Receive();
    if (job != m_job || index < 0 || static_cast<std::size_t>(index) >= m_runRows.size())
        return;
    Guarded([&] {
        ++m_done;
        Later([this, row = m_runRows[static_cast<std::size_t>(index)], name = ToQString(fileName)] {
            m_model->SetSaved(row, name);
        });
    });
}

void GalleryWindow::OnPictureFailed(quint64 job, int index, const std::u16string& failure) {
    ThreadHandoff::Receive();
    if (job != m_job || index < 0 || static_cast<std::size_t>(index) >= m_runRows.size())
        return;
    Guarded([&] {
        ++m_done;
        Later([this, row = m_runRows[static_cast<std::size_t>(index)], message = ToQString(failure)] {
            m_model->SetFailed(row, PlainWords::For(PlainWords::Subject::Picture, message), message);
        });
    });
}

void GalleryWindow::OnRunEnded(quint64 job, const GalleryRunEnd& end) {
    ThreadHandoff::Receive();
    if (job != m_job)
        return;
    Guarded([&] {
        ApplyLater();
        if (!end.runFolder.empty())
            m_runFolder = ToQString(end.runFolder);
        const QString failure = ToQString(end.failure);
        m_model->EndRun();
        m_phase = Phase::Finished;
        const int total = static_cast<int>(m_runRows.size());
        const QString folder = QDir::toNativeSeparators(m_runFolder);
        if (!failure.isEmpty()) {
            QString words = PlainWords::For(PlainWords::Subject::Run, failure);
            if (!m_runFolder.isEmpty())
                words +=
                    QLatin1Char('\n') +
                    tr("Pictures saved before that: %1 of %2, in %3.").arg(end.saved).arg(total).arg(folder);
            ShowMessage(words, failure);
        } else if (end.cancelled) {
            if (m_runFolder.isEmpty())
                ShowMessage(tr("Stopped before any picture was saved."));
            else
                ShowMessage(
                    tr("Stopped. Pictures saved: %1 of %2, in %3.").arg(end.saved).arg(total).arg(folder));
        } else if (end.failed == 0) {
            ShowMessage(tr("Done. Pictures saved: %1 of %2, in %3.").arg(end.saved).arg(total).arg(folder));
        } else {
            QStringList details;
            for (int row = 0; row < m_model->Count(); ++row) {
                const GalleryTile& tile = m_model->Tile(row);
                if (tile.state == GalleryTile::State::Failed)
                    details.push_back(tile.address + QStringLiteral(": ") + tile.details);
            }
            ShowMessage(tr("Done. Pictures saved: %1 of %2, in %3. Failed: %4; their tiles say why.")
                            .arg(end.saved)
                            .arg(total)
                            .arg(folder)
                            .arg(end.failed),
                        details.join(QLatin1Char('\n')));
        }
        Update();
    });
    emit RunSettled();
}

void GalleryWindow::closeEvent(QCloseEvent* event) {
    Guarded([this] {
        GallerySettings::SetWindowGeometry(saveGeometry());
        GallerySettings::SetSaveFolder(m_saveFolder->text().trimmed());
    });
    // Closing during a run stops it as Cancel does, and waits for its thread to end.
    StopThread();
    event->accept();
}

bool GalleryWindow::HandleDrag(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (m_phase != Phase::Downloading && drag->mimeData() != nullptr &&
                PageFromMimeData(*drag->mimeData()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<QString> page =
                drop->mimeData() != nullptr ? PageFromMimeData(*drop->mimeData()) : std::nullopt;
            if (!page) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            Guarded([&] { OpenPage(*page); });
            return true;
        }
        default:
            return false;
    }
}

void GalleryWindow::dragEnterEvent(QDragEnterEvent* event) {
    HandleDrag(event);
}

void GalleryWindow::dragMoveEvent(QDragMoveEvent* event) {
    HandleDrag(event);
}

void GalleryWindow::dropEvent(QDropEvent* event) {
    HandleDrag(event);
}

bool GalleryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != this && HandleDrag(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace fotomanta
