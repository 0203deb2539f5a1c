#include "gallery/GalleryWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "gallery/FolderOpener.h"
#include "gallery/GalleryIcon.h"
#include "gallery/GalleryModel.h"
#include "gallery/GallerySettings.h"
#include "gallery/MessageArea.h"
#include "gallery/PageBar.h"
#include "gallery/PageDrops.h"
#include "gallery/PageFileDialog.h"
#include "gallery/PageInput.h"
#include "gallery/PictureGrid.h"
#include "gallery/PlainWords.h"
#include "gallery/RunBar.h"
#include "gallery/SaveFolderDialog.h"
#include "gallery/SectionHeader.h"
#include "gallery/SectionView.h"
#include "gallery/ThreadHandoff.h"
#include "gallery/WorkerThread.h"
#include "platform/CancelSignal.h"
#include "ui/FailureDisplay.h"
#include "ui/QtText.h"

#ifndef FOTOMANTA_VERSION
#define FOTOMANTA_VERSION "unknown"
#endif

namespace fotomanta {
namespace {

// The largest preview a tile keeps.
constexpr QSize kPreviewSize(128, 128);
constexpr QSize kInitialSize(960, 680);
// How long the changes of tiles gather before they are painted: a frame at 30 a second.
constexpr int kBatchMs = 33;

ClientSettings GalleryClientSettings(const GalleryWindowOptions& options) {
    ClientSettings settings;
    settings.allowHttps = true;
    settings.extraAuthorityFile = options.extraAuthorityFile;
    settings.userAgent = "fotomanta/" FOTOMANTA_VERSION;
    settings.resolve = options.resolve;
    return settings;
}

}  // namespace

GalleryWindow::GalleryWindow(GalleryWindowOptions options)
    : QWidget(nullptr), m_options(std::move(options)), m_model(new GalleryModel(kPreviewSize, this)) {
    setWindowIcon(GalleryIcon());
    setWindowTitle(tr("Fotomanta Gallery"));
    CreateRooms();
    SetTabOrder();
    resize(kInitialSize);
    // Before the first show, so that the window appears where it was left.
    const QByteArray geometry = GallerySettings::WindowGeometry();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    m_runBar->SetSaveFolder(GallerySettings::SaveFolder());
    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, [this] { Guarded([this] { ApplyLater(); }); });
    m_thread = std::make_unique<WorkerThread>(
        new GalleryWorker(GalleryClientSettings(m_options), kPreviewSize, m_options.localTime));
    ConnectWorker();
    ShowMessage(
        tr("Paste the address of an item page above and press Enter, open a page saved from the "
           "browser, or drop either onto this window."));
    Update();
    PageField()->setFocus(Qt::OtherFocusReason);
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
        m_runBar->SetCount(m_done, static_cast<int>(m_runRows.size()));
}

GalleryWindow::~GalleryWindow() {
    m_thread->Stop(m_cancelSignal);
}

QLineEdit* GalleryWindow::PageField() const {
    return m_pageBar->Field();
}
QPushButton* GalleryWindow::OpenSavedPageButton() const {
    return m_pageBar->OpenSavedButton();
}
QListView* GalleryWindow::Grid() const {
    return m_grid->View();
}
QCheckBox* GalleryWindow::OptionPicturesBox() const {
    return m_grid->OptionPicturesBox();
}
QCheckBox* GalleryWindow::DescriptionPicturesBox() const {
    return m_grid->DescriptionPicturesBox();
}
QLineEdit* GalleryWindow::SaveFolderField() const {
    return m_runBar->SaveFolderField();
}
QPushButton* GalleryWindow::ChangeButton() const {
    return m_runBar->ChangeButton();
}
QPushButton* GalleryWindow::DownloadButton() const {
    return m_runBar->DownloadButton();
}
QPushButton* GalleryWindow::CancelButton() const {
    return m_runBar->CancelButton();
}
QPushButton* GalleryWindow::OpenFolderButton() const {
    return m_runBar->OpenFolderButton();
}
QProgressBar* GalleryWindow::ProgressBar() const {
    return m_runBar->ProgressBar();
}
QLabel* GalleryWindow::MessageLabel() const {
    return m_message->Label();
}
QToolButton* GalleryWindow::DetailsButton() const {
    return m_message->DetailsButton();
}
QPlainTextEdit* GalleryWindow::DetailsText() const {
    return m_message->DetailsText();
}
bool GalleryWindow::RunThreadRunning() const {
    return m_thread->Running();
}

void GalleryWindow::CreateRooms() {
    m_pageBar = new PageBar(this);
    m_message = new MessageArea(this);
    m_grid = new PictureGrid(m_model, kPreviewSize, this);
    m_runBar = new RunBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pageBar);
    layout->addWidget(m_message);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_runBar);

    connect(m_pageBar, &PageBar::PageEntered, this,
            [this](const QString& text) { Guarded([this, &text] { OpenPage(PageFromUserText(text)); }); });
    connect(m_pageBar, &PageBar::OpenSavedPressed, this, [this] { Guarded([this] { OpenSavedPage(); }); });
    connect(m_grid, &PictureGrid::ShownChanged, this, [this] {
        Guarded([this] {
            if (m_phase == Phase::Found || m_phase == Phase::Finished)
                m_runBar->SetCount(0, static_cast<int>(m_model->TickedRows().size()));
            Update();
        });
    });
    connect(m_runBar, &RunBar::ChangePressed, this, [this] { Guarded([this] { ChangeSaveFolder(); }); });
    connect(m_runBar, &RunBar::DownloadPressed, this, [this] { Guarded([this] { Download(); }); });
    connect(m_runBar, &RunBar::CancelPressed, this, [this] { Guarded([this] { Cancel(); }); });
    connect(m_runBar, &RunBar::OpenFolderPressed, this, [this] { Guarded([this] { OpenRunFolder(); }); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { Update(); });

    m_drops = new PageDrops(
        this, [this] { return m_phase != Phase::Downloading; },
        [this](const QString& page) { Guarded([this, &page] { OpenPage(page); }); });
    m_drops->Watch(Grid()->viewport());
    // The sections of each item are new controls: they take drops and the Tab key too.
    connect(m_grid, &PictureGrid::SectionsMade, this, [this] {
        for (std::size_t i = 1; i < m_grid->Headers().size(); ++i) {
            for (QWidget* widget : m_grid->Headers()[i]->findChildren<QWidget*>())
                m_drops->Watch(widget);
            m_drops->Watch(m_grid->Headers()[i]);
            m_drops->Watch(m_grid->Views()[i]);
            m_drops->Watch(m_grid->Views()[i]->viewport());
        }
        SetTabOrder();
    });
}

void GalleryWindow::SetTabOrder() {
    std::vector<QWidget*> order = {PageField(), OpenSavedPageButton(), DetailsButton(), DetailsText()};
    for (std::size_t i = 0; i < m_grid->Headers().size(); ++i) {
        order.push_back(m_grid->Headers()[i]->Tick());
        order.push_back(m_grid->Views()[i]);
    }
    order.insert(order.end(), {OptionPicturesBox(), DescriptionPicturesBox(), SaveFolderField(),
                               ChangeButton(), DownloadButton(), CancelButton(), OpenFolderButton()});
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void GalleryWindow::ConnectWorker() {
    GalleryWorker* worker = m_thread->Worker();
    connect(worker, &GalleryWorker::PageLoaded, this, &GalleryWindow::OnPageLoaded, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PageFailed, this, &GalleryWindow::OnPageFailed, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PictureFetching, this, &GalleryWindow::OnPictureFetching,
            Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PreviewFailed, this, &GalleryWindow::OnPreviewFailed,
            Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PreviewsEnded, this, &GalleryWindow::OnPreviewsEnded,
            Qt::QueuedConnection);
    connect(worker, &GalleryWorker::RunFolderCreated, this, &GalleryWindow::OnRunFolderCreated,
            Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PictureStarted, this, &GalleryWindow::OnPictureStarted,
            Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PictureSaved, this, &GalleryWindow::OnPictureSaved, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PreviewReady, this, &GalleryWindow::OnPreviewReady, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PictureFailed, this, &GalleryWindow::OnPictureFailed,
            Qt::QueuedConnection);
    connect(worker, &GalleryWorker::RunEnded, this, &GalleryWindow::OnRunEnded, Qt::QueuedConnection);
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
    m_message->Show(words, details);
}

void GalleryWindow::Update() {
    const bool downloading = m_phase == Phase::Downloading;
    const bool havePictures = (m_phase == Phase::Found || m_phase == Phase::Finished) && m_model->Count() > 0;
    m_pageBar->SetOpenable(!downloading);
    m_grid->SetChangeable(!downloading);
    m_runBar->Enable(!downloading, havePictures && !m_model->TickedRows().empty(),
                     (Busy() || m_previewing) && !(m_cancelSignal && m_cancelSignal->Raised()),
                     m_phase == Phase::Finished && !m_runFolder.isEmpty());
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
    PageField()->setText(text);
    m_later.clear();
    m_model->Clear();
    m_runFolder.clear();
    m_runBar->SetCount(0, 0);
    m_phase = Phase::Loading;
    m_previewing = false;
    const quint64 job = ++m_job;
    m_pageJob = job;
    ShowMessage(tr("Reading the page…"));
    Update();
    m_thread->Post([job, page = ToU16String(text), folder = ToU16String(m_runBar->SaveFolder()),
                    previews = m_options.previews, cancel = m_cancelSignal](GalleryWorker& worker) {
        worker.Load(job, page, folder, previews, cancel);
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
    const std::optional<QString> folder = SaveFolderDialog::Choose(this, SaveFolderField()->text());
    if (!folder)
        return;
    m_runBar->SetSaveFolder(QDir::toNativeSeparators(*folder));
    GallerySettings::SetSaveFolder(m_runBar->SaveFolder());
}

void GalleryWindow::Download() {
    if (Busy() || m_model->Count() == 0)
        return;
    const std::vector<int> rows = m_model->TickedRows();
    if (rows.empty()) {
        ShowMessage(tr("Tick at least one picture to download."));
        return;
    }
    const QString saveFolder = m_runBar->SaveFolder();
    if (saveFolder.isEmpty()) {
        ShowMessage(tr("Choose a save folder first."));
        return;
    }
    GallerySettings::SetSaveFolder(saveFolder);
    // The tiles' changes still kept belong to the previews; they land before the run's.
    ApplyLater();
    m_runRows = rows;
    m_done = 0;
    m_runFolder.clear();
    m_model->BeginRun(rows);
    m_runBar->SetCount(0, static_cast<int>(rows.size()));
    m_phase = Phase::Downloading;
    const quint64 job = ++m_job;
    ShowMessage(tr("Downloading the pictures…"));
    Update();
    m_thread->Post([job, pageJob = m_pageJob, rows, folder = ToU16String(saveFolder), cancel = FreshCancel()](
                       GalleryWorker& worker) { worker.Download(job, pageJob, rows, folder, cancel); });
}

void GalleryWindow::Cancel() {
    if ((!Busy() && !m_previewing) || !m_cancelSignal)
        return;
    m_cancelSignal->Raise();
    // What the store keeps beyond its memory goes with the stop.
    m_thread->Post([](GalleryWorker& worker) { worker.DropSpilledPictures(); });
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

void GalleryWindow::OnPageLoaded(quint64 job, const LoadedItem& loaded) {
    ThreadHandoff::Receive();
    if (job != m_job)
        return;
    Guarded([&] {
        const ItemPage& item = loaded.page;
        m_model->SetItem(item);
        m_phase = Phase::Found;
        m_previewing = m_options.previews;
        m_runBar->SetCount(0, static_cast<int>(m_model->TickedRows().size()));
        QString words;
        if (item.options.empty() && item.description.empty())
            words = tr("Pictures found: %1. Untick those you do not want, then press Download.")
                        .arg(item.gallery.size());
        else
            words =
                tr("Pictures found: %1 in the gallery, %2 of the item's options and %3 of its description; "
                   "\"Option pictures\" and \"Description pictures\" show them. Untick those you do not "
                   "want, then press Download.")
                    .arg(item.gallery.size())
                    .arg(item.options.size())
                    .arg(item.description.size());
        const QString failure = ToQString(loaded.descriptionFailure);
        if (!failure.isEmpty())
            words += QLatin1Char('\n') + tr("The pictures of the item's description could not be had.");
        ShowMessage(words, failure);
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

void GalleryWindow::OnPictureFetching(quint64 job, int item) {
    ThreadHandoff::Receive();
    if (job != m_pageJob)
        return;
    Later([this, item] { m_model->SetFetching(item); });
}

void GalleryWindow::OnPreviewReady(quint64 job, int item, const QImage& preview, QSize pixels) {
    ThreadHandoff::Receive();
    if (job != m_pageJob)
        return;
    Guarded([&] { Later([this, item, preview, pixels] { m_model->SetPreview(item, preview, pixels); }); });
}

void GalleryWindow::OnPreviewFailed(quint64 job, int item, const std::u16string& failure) {
    ThreadHandoff::Receive();
    if (job != m_pageJob)
        return;
    Guarded([&] {
        Later([this, item, message = ToQString(failure)] {
            m_model->SetFailed(item, PlainWords::For(PlainWords::Subject::Picture, message), message);
        });
    });
}

void GalleryWindow::OnPreviewsEnded(quint64 job) {
    ThreadHandoff::Receive();
    if (job != m_pageJob)
        return;
    Guarded([&] {
        ApplyLater();
        m_previewing = false;
        // A tile whose fetching was stopped waits for the download.
        for (int item = 0; item < m_model->OptionCount() + m_model->GalleryCount(); ++item)
            m_model->SetNotFetched(item);
        if (m_phase == Phase::Found && m_cancelSignal && m_cancelSignal->Raised())
            ShowMessage(tr("Stopped fetching the pictures. Download fetches those still missing."));
        Update();
    });
    emit PreviewsSettled();
}

void GalleryWindow::OnRunFolderCreated(quint64 job, const std::u16string& runFolder) {
    ThreadHandoff::Receive();
    if (job == m_job)
        m_runFolder = ToQString(runFolder);
}

void GalleryWindow::OnPictureStarted(quint64 job, int index) {
    ThreadHandoff::Receive();
    if (job != m_job)
        return;
    Later([this, index] { m_model->SetFetching(index); });
}

void GalleryWindow::OnPictureSaved(quint64 job, int index, const std::u16string& fileName) {
    ThreadHandoff::Receive();
    if (job != m_job)
        return;
    Guarded([&] {
        ++m_done;
        Later([this, index, name = ToQString(fileName)] { m_model->SetSaved(index, name); });
    });
}

void GalleryWindow::OnPictureFailed(quint64 job, int index, const std::u16string& failure) {
    ThreadHandoff::Receive();
    if (job != m_job)
        return;
    Guarded([&] {
        ++m_done;
        Later([this, index, message = ToQString(failure)] {
            m_model->SetFailed(index, PlainWords::For(PlainWords::Subject::Picture, message), message);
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
        GallerySettings::SetSaveFolder(m_runBar->SaveFolder());
    });
    // Closing during a run stops it as Cancel does, and waits for its thread to end.
    m_thread->Stop(m_cancelSignal);
    event->accept();
}

}  // namespace fotomanta
