/*
 * Drives the gallery's main window: it lays out the page bar, message area, page list, picture
 * grid and run bar, and turns what the user does there into work for a GalleryWorker on a thread
 * of its own. Jobs go out through `m_thread->Post()`, and answers come back as queued signals,
 * handled on the window's thread. `m_phase` ties the controls together: Settle() derives it from
 * the states of the listed pages, except during a download, and Update() enables the controls from
 * it. Work in progress shares one CancelSignal, which Cancel() and closing the window use to stop
 * it.
 */
#include "gallery/GalleryWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <future>
#include <numeric>

#include "gallery/FolderOpener.h"
#include "gallery/GalleryIcon.h"
#include "gallery/GalleryModel.h"
#include "gallery/GallerySettings.h"
#include "gallery/ListedPages.h"
#include "gallery/MessageArea.h"
#include "gallery/PageBar.h"
#include "gallery/PageDrops.h"
#include "gallery/PageInput.h"
#include "gallery/PageListView.h"
#include "gallery/PictureGrid.h"
#include "gallery/PlainWords.h"
#include "gallery/RunBar.h"
#include "gallery/SaveFolderDialog.h"
#include "gallery/SectionHeader.h"
#include "gallery/SectionView.h"
#include "gallery/ThreadHandoff.h"
#include "gallery/TileBatch.h"
#include "gallery/WorkerThread.h"
#include "platform/CancelSignal.h"
#include "ui/FailureDisplay.h"
#include "ui/QtText.h"

#ifndef FOTOMANTA_VERSION
// Must be a string literal, because the user agent is made by joining it to "fotomanta/" at
// compile time; a build that does not define it sends "fotomanta/unknown".
#define FOTOMANTA_VERSION "unknown"
#endif

namespace fotomanta {
namespace {

// The largest preview a tile keeps.
constexpr QSize kPreviewSize(128, 128);
// Also divides the splitter at first: 240 for the page list leaves 960 - 240 = 720 for the grid.
constexpr QSize kInitialSize(960, 680);

ClientSettings GalleryClientSettings(const GalleryWindowOptions& options) {
    ClientSettings settings;
    settings.allowHttps = true;
    settings.extraAuthorityFile = options.extraAuthorityFile;
    settings.userAgent = "fotomanta/" FOTOMANTA_VERSION;
    settings.resolve = options.resolve;
    settings.lookup = options.lookup;
    settings.offerHttp2 = true;
    settings.parallelMax = options.parallelMax;
    return settings;
}

}  // namespace

// Starts with `m_model` and `m_emptyModel` naming the same model, so the grid has something to
// show before any page is listed; `m_emptyModel` has to be declared first in the class for that to
// work. The batch's functions use `m_runBar`, which CreateRooms() makes only later, so no batch
// may be applied before then.
GalleryWindow::GalleryWindow(GalleryWindowOptions options)
    : QWidget(nullptr),
      m_options(std::move(options)),
      m_emptyModel(new GalleryModel(kPreviewSize, this)),
      m_model(m_emptyModel),
      m_batch(new TileBatch([this](const std::function<void()>& apply) { Guarded(apply); },
                            [this] {
                                // QProgressBar paints itself at once when its value moves; once a
                                // batch is enough.
                                if (m_phase == Phase::Downloading || m_phase == Phase::Finished)
                                    m_runBar->SetCount(m_done, m_total);
                            },
                            this)) {
    setWindowIcon(GalleryIcon());
    setWindowTitle(tr("Fotomanta Gallery"));
    // Comes before everything below that reaches into the bars or the grid, the tab order
    // included.
    CreateRooms();
    SetTabOrder();
    // Remains the size when no geometry was saved or the saved one cannot be restored.
    resize(kInitialSize);
    // Before the first show, so that the window appears where it was left.
    const QByteArray geometry = GallerySettings::WindowGeometry();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    m_runBar->SetSaveFolder(GallerySettings::SaveFolder());
    m_thread = std::make_unique<WorkerThread>(new GalleryWorker(
        GalleryClientSettings(m_options), kPreviewSize, m_options.localTime, m_options.storeMemory));
    // Connected before the first job is posted, so that no answer can be sent while nobody
    // listens.
    ConnectWorker();
    // The connections are made on this thread and go with the worker on its own: a first job
    // through the hand-off orders them for ThreadSanitizer too, even when no page ever comes.
    m_thread->Post([](GalleryWorker&) {});
    ShowMessage(
        tr("Paste the address of an item page above and press Enter, open a page saved from the "
           "browser, or drop either onto this window."));
    Update();
    PageField()->setFocus(Qt::OtherFocusReason);
}

// Stops the thread before the members its answers and jobs refer to are destroyed. A window that
// was closed has already stopped it in closeEvent(), so Stop() has to bear a second call, and a
// null signal when no cancellable work was ever started.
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

// Asks the worker's thread for the figures, as the store is used there, and blocks the caller
// until the job has run.
PictureStoreUse GalleryWindow::StoreUse() const {
    // A closed window's thread runs no more jobs.
    if (!RunThreadRunning())
        return {};
    std::promise<PictureStoreUse> use;
    std::future<PictureStoreUse> answer = use.get_future();
    // The job refers to the local `use`; that is sound only because get() below keeps this
    // function from returning before the value is set.
    m_thread->Post([&use](GalleryWorker& worker) {
        use.set_value({worker.Store().MemoryBytes(), worker.Store().SpillAllocatedBytes()});
    });
    return answer.get();
}

bool GalleryWindow::Previewing() const {
    return m_pages->Previewing();
}

const ListedPage* GalleryWindow::Listed(quint64 job) const {
    return m_pages->Find(job);
}

// Null when the list has no page of that job; callers have to check.
GalleryModel* GalleryWindow::ModelOf(quint64 job) const {
    const ListedPage* page = m_pages->Find(job);
    return page == nullptr ? nullptr : page->model;
}

// Builds the widgets before anything that takes them: the page list before the ListedPages that
// works on it, all of the rooms before the layout, the signals last.
void GalleryWindow::CreateRooms() {
    m_pageBar = new PageBar(this);
    m_message = new MessageArea(this);
    m_pageList = new PageListView(this);
    m_pages = std::make_unique<ListedPages>(m_pageList, kPreviewSize, this);
    m_grid = new PictureGrid(m_model, kPreviewSize, this);
    m_runBar = new RunBar(this);
    auto* middle = new QSplitter(Qt::Horizontal, this);
    // Neither the list nor the grid can be dragged down to nothing.
    middle->setChildrenCollapsible(false);
    middle->addWidget(m_pageList);
    middle->addWidget(m_grid);
    // Gives the width gained by enlarging the window to the grid (index 1); the list keeps its
    // own.
    middle->setStretchFactor(1, 1);
    middle->setSizes({240, kInitialSize.width() - 240});
    // A single page needs no list; it shows from the second page on.
    m_pageList->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pageBar);
    layout->addWidget(m_message);
    layout->addWidget(middle, 1);
    layout->addWidget(m_runBar);

    // Each handler runs inside Guarded(), since an exception must not travel out of a slot into
    // Qt's event loop. Guarded() calls its function at once, which is why `text` may be captured
    // by reference.
    connect(m_pageBar, &PageBar::PageEntered, this,
            [this](const QString& text) { Guarded([this, &text] { OpenPage(PageFromUserText(text)); }); });
    connect(m_pageBar, &PageBar::PagesPasted, this,
            [this](const QString& text) { Guarded([this, &text] { OpenPages(PagesFromUserText(text)); }); });
    connect(m_pageBar, &PageBar::OpenSavedPressed, this, [this] { Guarded([this] { OpenSavedPage(); }); });
    connect(m_pageList, &PageListView::Chosen, this,
            [this](quint64 job) { Guarded([this, job] { ShowPage(job); }); });
    connect(m_pageList, &PageListView::RemovePressed, this,
            [this](quint64 job) { Guarded([this, job] { RemovePage(job); }); });
    connect(m_grid, &PictureGrid::ShownChanged, this, [this] {
        Guarded([this] {
            // The parts shown are the same for every page of the list.
            m_pages->SetShown(OptionPicturesBox()->isChecked(), DescriptionPicturesBox()->isChecked());
            // Hiding a part takes its ticked pictures out of the count, so the total and the
            // Download button have to be worked out again.
            Settle();
        });
    });
    connect(m_runBar, &RunBar::ChangePressed, this, [this] { Guarded([this] { ChangeSaveFolder(); }); });
    connect(m_runBar, &RunBar::DownloadPressed, this, [this] { Guarded([this] { Download(); }); });
    connect(m_runBar, &RunBar::CancelPressed, this, [this] { Guarded([this] { Cancel(); }); });
    connect(m_runBar, &RunBar::OpenFolderPressed, this, [this] { Guarded([this] { OpenRunFolder(); }); });

    // The condition is a function, so it reads the phase at the moment it is asked; pages are
    // refused while a download runs.
    m_drops = new PageDrops(
        this, [this] { return m_phase != Phase::Downloading; },
        [this](const QStringList& pages) { Guarded([this, &pages] { OpenPages(pages); }); });
    // An item view gets its drag and drop events on its viewport, not on the view itself.
    m_drops->Watch(Grid()->viewport());
    m_drops->Watch(m_pageList->List()->viewport());
    // The sections of each item are new controls: they take drops and the Tab key too.
    connect(m_grid, &PictureGrid::SectionsMade, this, [this] {
        // Covers the whole surface of a section: the header, the controls inside it, the view and
        // its viewport. Index 0 is left out here, though SetTabOrder() includes it.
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

// Puts the Tab key's path in reading order, from the page field down to the run bar, with each
// section's tick just before its pictures. Two sections give 5 + 2 × 2 + 7 = 16 widgets. It relies
// on Headers() and Views() having the same length, and has to run again whenever sections are
// made.
void GalleryWindow::SetTabOrder() {
    std::vector<QWidget*> order = {PageField(), OpenSavedPageButton(), DetailsButton(), DetailsText(),
                                   m_pageList->List()};
    for (std::size_t i = 0; i < m_grid->Headers().size(); ++i) {
        order.push_back(m_grid->Headers()[i]->Tick());
        order.push_back(m_grid->Views()[i]);
    }
    order.insert(order.end(), {OptionPicturesBox(), DescriptionPicturesBox(), SaveFolderField(),
                               ChangeButton(), DownloadButton(), CancelButton(), OpenFolderButton()});
    // Qt links widgets in pairs, and the pairs must be given from first to last, each starting
    // where the one before ended; 16 widgets take 15 calls.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Every connection is queued, so the slots run in the window's event loop and may touch widgets,
// and the worker does not wait for them. An answer can therefore arrive after the window's state
// has moved on, for example after Cancel().
void GalleryWindow::ConnectWorker() {
    GalleryWorker* worker = m_thread->Worker();
    connect(worker, &GalleryWorker::PageLoaded, this, &GalleryWindow::OnPageLoaded, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PageFailed, this, &GalleryWindow::OnPageFailed, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PictureFetching, this, &GalleryWindow::OnPictureFetching,
            Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PreviewReady, this, &GalleryWindow::OnPreviewReady, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PreviewFailed, this, &GalleryWindow::OnPreviewFailed,
            Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PreviewsEnded, this, &GalleryWindow::OnPreviewsEnded,
            Qt::QueuedConnection);
    connect(worker, &GalleryWorker::RunFolderCreated, this, &GalleryWindow::OnRunFolderCreated,
            Qt::QueuedConnection);
    connect(worker, &GalleryWorker::ItemStarted, this, &GalleryWindow::OnItemStarted, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::ItemEnded, this, &GalleryWindow::OnItemEnded, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PictureStarted, this, &GalleryWindow::OnPictureStarted,
            Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PictureSaved, this, &GalleryWindow::OnPictureSaved, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PictureFailed, this, &GalleryWindow::OnPictureFailed,
            Qt::QueuedConnection);
    connect(worker, &GalleryWorker::RunEnded, this, &GalleryWindow::OnRunEnded, Qt::QueuedConnection);
}

// Hands out the current signal while it is not raised, so that work started meanwhile is stopped
// by the same Cancel. A raised one is replaced, as it would stop new work at once; older jobs keep
// theirs alive through their shared pointer.
std::shared_ptr<CancelSignal> GalleryWindow::FreshCancel() {
    if (!m_cancelSignal || m_cancelSignal->Raised())
        m_cancelSignal = std::make_shared<CancelSignal>();
    return m_cancelSignal;
}

// Runs `handler` at once and turns anything it throws into a message. What the handler changed
// before it threw stays changed. Being noexcept, the function would end the program if making the
// message threw too, hence the inner try.
void GalleryWindow::Guarded(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (...) {
        try {
            // The exception can be asked for only here, inside the catch; one without a message
            // gives an empty text.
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

// Works out the phase from the pages, first match first: with one page still being read and
// another found, the phase is Loading. Pages that are neither read, found nor saved leave it
// Empty. To be called after any change to the pages or their ticks; a running download keeps its
// phase.
void GalleryWindow::Settle() {
    if (m_phase != Phase::Downloading) {
        if (m_pages->Any(ListedPage::State::Reading))
            m_phase = Phase::Loading;
        else if (!m_pages->Any(ListedPage::State::Found) && !m_pages->Any(ListedPage::State::Saved))
            m_phase = Phase::Empty;
        else if (m_phase != Phase::Finished)
            m_phase = Phase::Found;
        // With 12 pictures ticked this shows 0 of 12. Finished is left out so that the result of
        // the last run stays visible.
        if (m_phase == Phase::Found)
            m_runBar->SetCount(0, m_pages->Ticked());
    }
    // A single page needs no list; it shows from the second page on.
    m_pageList->setVisible(m_pageList->Count() > 1);
    Update();
}

// Sets which controls can be used, purely from the present state, so it may be called at any time.
// Cancel is offered only while work goes on and its signal is not raised: one press switches it
// off until FreshCancel() makes a new signal. While any page is being read the phase is Loading,
// so Download is off even if other pages are ready.
void GalleryWindow::Update() {
    const bool downloading = m_phase == Phase::Downloading;
    const bool havePictures = m_phase == Phase::Found || m_phase == Phase::Finished;
    m_pageBar->SetOpenable(!downloading);
    m_pageList->SetRemovable(!downloading);
    m_grid->SetChangeable(!downloading);
    m_runBar->Enable(!downloading, havePictures && m_pages->Ticked() > 0,
                     (Busy() || Previewing()) && !(m_cancelSignal && m_cancelSignal->Raised()),
                     m_phase == Phase::Finished && !m_runFolder.isEmpty());
}

void GalleryWindow::ChangeSaveFolder() {
    const std::optional<QString> folder = SaveFolderDialog::Choose(this, SaveFolderField()->text());
    // No choice was made in the dialog; field and settings stay as they are.
    if (!folder)
        return;
    m_runBar->SetSaveFolder(QDir::toNativeSeparators(*folder));
    GallerySettings::SetSaveFolder(m_runBar->SaveFolder());
}

// Downloads the ticked pictures of the listed pages. Nothing to download has two cases: with an
// empty list it returns silently, with pages but no ticks it says what to do.
void GalleryWindow::Download() {
    if (Busy())
        return;
    std::vector<DownloadPage> pages = m_pages->ForDownload();
    if (pages.empty()) {
        if (!m_pages->All().empty())
            ShowMessage(tr("Tick at least one picture to download."));
        return;
    }
    const QString saveFolder = m_runBar->SaveFolder();
    if (saveFolder.isEmpty()) {
        ShowMessage(tr("Choose a save folder first."));
        return;
    }
    StartDownload(std::move(pages), saveFolder);
    // After the run has started: writing the settings file keeps this thread 10-20 ms on a busy
    // disk, and the pictures are saved meanwhile.
    if (saveFolder != GallerySettings::SaveFolder())
        GallerySettings::SetSaveFolder(saveFolder);
}

// Saves every picture of one page, ticked or not, shown or hidden. Returns false, without a
// message, during a download, for a page that is unknown, not yet found or without pictures, and
// when no save folder is set.
bool GalleryWindow::SaveWholePage(quint64 job) {
    if (m_phase == Phase::Downloading)
        return false;
    const ListedPage* page = m_pages->Find(job);
    if (page == nullptr ||
        (page->state != ListedPage::State::Found && page->state != ListedPage::State::Saved))
        return false;
    std::vector<int> rows(static_cast<std::size_t>(page->model->rowCount()));
    // Three pictures give the rows 0, 1 and 2, which is also the plan's order.
    std::iota(rows.begin(), rows.end(), 0);
    if (rows.empty())
        return false;
    std::vector<PlannedPicture> pictures = page->model->PlannedOf(rows);
    const QString saveFolder = m_runBar->SaveFolder();
    if (saveFolder.isEmpty())
        return false;
    StartDownload({{job, ToU16String(page->page), std::move(rows), std::move(pictures)}}, saveFolder);
    return true;
}

// Starts a run for `pages`, each of which must still be in the list: the result of Find() is used
// unchecked. The window's own records are reset first, and the job is posted last.
void GalleryWindow::StartDownload(std::vector<DownloadPage> pages, const QString& saveFolder) {
    // The tiles' changes still kept belong to the previews; they land before the run's.
    m_batch->Apply();
    m_runPages.clear();
    int total = 0;
    for (const DownloadPage& page : pages) {
        ListedPage& listed = *m_pages->Find(page.job);
        listed.model->BeginRun(page.items);
        listed.saved = 0;
        listed.failed = 0;
        m_runPages.push_back(page.job);
        // Pages with 5 and 7 pictures make a total of 12, the figure the progress bar counts up
        // to.
        total += static_cast<int>(page.items.size());
        emit PageRunStarted(page.job, static_cast<int>(page.items.size()));
    }
    m_done = 0;
    m_total = total;
    // Otherwise the folder of the run before could be opened as if it were this one's.
    m_runFolder.clear();
    m_runBar->SetCount(0, total);
    m_phase = Phase::Downloading;
    const quint64 job = ++m_job;
    // The run's own signal before the buttons are set, so that Cancel is offered after a stop too.
    std::shared_ptr<CancelSignal> cancel = FreshCancel();
    ShowMessage(tr("Downloading the pictures…"));
    Update();
    // The job runs later on the other thread, so it owns its pages and folder; the signal is
    // shared, because Cancel() raises it from this side.
    m_thread->Post(
        [job, pages = std::move(pages), folder = ToU16String(saveFolder),
         cancel = std::move(cancel)](GalleryWorker& worker) { worker.Download(job, pages, folder, cancel); });
}

// Only asks for the stop and does not wait: a running download keeps its phase until the worker's
// answer. Update() then switches the Cancel button off.
void GalleryWindow::Cancel() {
    if ((!Busy() && !Previewing()) || !m_cancelSignal)
        return;
    m_cancelSignal->Raise();
    // What the store keeps beyond its memory goes with the stop.
    m_thread->Post([](GalleryWorker& worker) { worker.DropSpilledPictures(); });
    ShowMessage(tr("Stopping…"));
    Update();
}

// Does nothing before a run has made its folder; if the file manager fails to start, the message
// gives the path instead.
void GalleryWindow::OpenRunFolder() {
    if (m_runFolder.isEmpty())
        return;
    if (!FolderOpener::Open(m_runFolder))
        ShowMessage(tr("The file manager could not be started. The pictures are in %1.")
                        .arg(QDir::toNativeSeparators(m_runFolder)));
}

// Stop() stands outside Guarded(), so the thread is ended even when the settings could not be
// kept.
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
