#include "gallery/GalleryWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "gallery/FolderOpener.h"
#include "gallery/GalleryIcon.h"
#include "gallery/GalleryModel.h"
#include "gallery/GallerySettings.h"
#include "gallery/MessageArea.h"
#include "gallery/PageBar.h"
#include "gallery/PageDrops.h"
#include "gallery/PageFileDialog.h"
#include "gallery/PageInput.h"
#include "gallery/PageList.h"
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
    return settings;
}

}  // namespace

GalleryWindow::GalleryWindow(GalleryWindowOptions options)
    : QWidget(nullptr),
      m_options(std::move(options)),
      m_emptyModel(new GalleryModel(kPreviewSize, this)),
      m_model(m_emptyModel) {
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
        m_runBar->SetCount(m_done, m_total);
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

bool GalleryWindow::Previewing() const {
    return std::any_of(m_pages.begin(), m_pages.end(),
                       [](const std::unique_ptr<ListedPage>& page) { return page->previewing; });
}

GalleryModel* GalleryWindow::ModelOf(quint64 job) const {
    const ListedPage* page = Listed(job);
    return page == nullptr ? nullptr : page->model;
}

GalleryWindow::ListedPage* GalleryWindow::Listed(quint64 job) const {
    for (const std::unique_ptr<ListedPage>& page : m_pages) {
        if (page->job == job)
            return page.get();
    }
    return nullptr;
}

void GalleryWindow::CreateRooms() {
    m_pageBar = new PageBar(this);
    m_message = new MessageArea(this);
    m_pageList = new PageList(this);
    m_grid = new PictureGrid(m_model, kPreviewSize, this);
    m_runBar = new RunBar(this);
    auto* middle = new QSplitter(Qt::Horizontal, this);
    middle->setChildrenCollapsible(false);
    middle->addWidget(m_pageList);
    middle->addWidget(m_grid);
    middle->setStretchFactor(1, 1);
    middle->setSizes({240, kInitialSize.width() - 240});
    // A single page needs no list; it shows from the second page on.
    m_pageList->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pageBar);
    layout->addWidget(m_message);
    layout->addWidget(middle, 1);
    layout->addWidget(m_runBar);

    connect(m_pageBar, &PageBar::PageEntered, this,
            [this](const QString& text) { Guarded([this, &text] { OpenPage(PageFromUserText(text)); }); });
    connect(m_pageBar, &PageBar::PagesPasted, this,
            [this](const QString& text) { Guarded([this, &text] { OpenPages(PagesFromUserText(text)); }); });
    connect(m_pageBar, &PageBar::OpenSavedPressed, this, [this] { Guarded([this] { OpenSavedPage(); }); });
    connect(m_pageList, &PageList::Chosen, this, [this](quint64 job) { Guarded([this, job] { ShowPage(job); }); });
    connect(m_pageList, &PageList::RemovePressed, this,
            [this](quint64 job) { Guarded([this, job] { RemovePage(job); }); });
    connect(m_grid, &PictureGrid::ShownChanged, this, [this] {
        Guarded([this] {
            // The parts shown are the same for every page of the list.
            for (const std::unique_ptr<ListedPage>& page : m_pages) {
                page->model->SetShowOptions(OptionPicturesBox()->isChecked());
                page->model->SetShowDescription(DescriptionPicturesBox()->isChecked());
            }
            Settle();
        });
    });
    connect(m_runBar, &RunBar::ChangePressed, this, [this] { Guarded([this] { ChangeSaveFolder(); }); });
    connect(m_runBar, &RunBar::DownloadPressed, this, [this] { Guarded([this] { Download(); }); });
    connect(m_runBar, &RunBar::CancelPressed, this, [this] { Guarded([this] { Cancel(); }); });
    connect(m_runBar, &RunBar::OpenFolderPressed, this, [this] { Guarded([this] { OpenRunFolder(); }); });

    m_drops = new PageDrops(
        this, [this] { return m_phase != Phase::Downloading; },
        [this](const QStringList& pages) { Guarded([this, &pages] { OpenPages(pages); }); });
    m_drops->Watch(Grid()->viewport());
    m_drops->Watch(m_pageList->List()->viewport());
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
    std::vector<QWidget*> order = {PageField(), OpenSavedPageButton(), DetailsButton(), DetailsText(),
                                   m_pageList->List()};
    for (std::size_t i = 0; i < m_grid->Headers().size(); ++i) {
        order.push_back(m_grid->Headers()[i]->Tick());
        order.push_back(m_grid->Views()[i]);
    }
    order.insert(order.end(), {OptionPicturesBox(), DescriptionPicturesBox(), SaveFolderField(), ChangeButton(),
                               DownloadButton(), CancelButton(), OpenFolderButton()});
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void GalleryWindow::ConnectWorker() {
    GalleryWorker* worker = m_thread->Worker();
    connect(worker, &GalleryWorker::PageLoaded, this, &GalleryWindow::OnPageLoaded, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PageFailed, this, &GalleryWindow::OnPageFailed, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PictureFetching, this, &GalleryWindow::OnPictureFetching,
            Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PreviewReady, this, &GalleryWindow::OnPreviewReady, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PreviewFailed, this, &GalleryWindow::OnPreviewFailed, Qt::QueuedConnection);
    connect(worker, &GalleryWorker::PreviewsEnded, this, &GalleryWindow::OnPreviewsEnded, Qt::QueuedConnection);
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

void GalleryWindow::Settle() {
    if (m_phase != Phase::Downloading) {
        const auto any = [this](ListedPage::State state) {
            return std::any_of(m_pages.begin(), m_pages.end(),
                               [state](const std::unique_ptr<ListedPage>& page) { return page->state == state; });
        };
        if (any(ListedPage::State::Reading))
            m_phase = Phase::Loading;
        else if (!any(ListedPage::State::Found) && !any(ListedPage::State::Saved))
            m_phase = Phase::Empty;
        else if (m_phase != Phase::Finished)
            m_phase = Phase::Found;
        int ticked = 0;
        for (const std::unique_ptr<ListedPage>& page : m_pages) {
            if (page->state != ListedPage::State::Failed && page->state != ListedPage::State::Reading)
                ticked += static_cast<int>(page->model->TickedRows().size());
        }
        if (m_phase == Phase::Found)
            m_runBar->SetCount(0, ticked);
    }
    m_pageList->setVisible(m_pageList->Count() > 1);
    Update();
}

void GalleryWindow::Update() {
    const bool downloading = m_phase == Phase::Downloading;
    bool ticked = false;
    for (const std::unique_ptr<ListedPage>& page : m_pages) {
        if (page->state == ListedPage::State::Found || page->state == ListedPage::State::Saved)
            ticked = ticked || !page->model->TickedRows().empty();
    }
    const bool havePictures = m_phase == Phase::Found || m_phase == Phase::Finished;
    m_pageBar->SetOpenable(!downloading);
    m_pageList->SetRemovable(!downloading);
    m_grid->SetChangeable(!downloading);
    m_runBar->Enable(!downloading, havePictures && ticked,
                     (Busy() || Previewing()) && !(m_cancelSignal && m_cancelSignal->Raised()),
                     m_phase == Phase::Finished && !m_runFolder.isEmpty());
}

void GalleryWindow::ShowPage(quint64 job) {
    ListedPage* page = Listed(job);
    GalleryModel* model = page == nullptr ? m_emptyModel : page->model;
    if (model == m_model)
        return;
    m_model = model;
    m_grid->SetModel(model);
    Update();
}

void GalleryWindow::ShowRow(const ListedPage& page) {
    QString state;
    switch (page.state) {
        case ListedPage::State::Reading:
            //: A page's state in the list of pages.
            state = tr("reading");
            break;
        case ListedPage::State::Found:
            //: A page's state in the list of pages: how many pictures its item has.
            state = tr("%1 pictures").arg(page.model->rowCount());
            break;
        case ListedPage::State::Saving:
            //: A page's state in the list of pages.
            state = tr("saving");
            break;
        case ListedPage::State::Saved:
            //: A page's state in the list of pages: how many of its pictures were saved.
            state = page.failed == 0 ? tr("saved: %1 pictures").arg(page.saved)
                                     : tr("saved: %1 pictures, %2 failed").arg(page.saved).arg(page.failed);
            break;
        case ListedPage::State::Failed:
            //: A page's state in the list of pages: why it could not be read.
            state = tr("failed: %1").arg(page.failure);
            break;
    }
    m_pageList->SetRow(page.job, page.title, state);
}

void GalleryWindow::OpenPage(const QString& page) {
    if (m_phase == Phase::Downloading) {
        ShowMessage(tr("A download is running. Cancel it first, then open the next page."));
        return;
    }
    if (page.trimmed().isEmpty()) {
        ShowMessage(tr("Type or paste the address of an item page first."));
        return;
    }
    OpenPages({page});
}

void GalleryWindow::OpenPages(const QStringList& pages) {
    if (m_phase == Phase::Downloading) {
        ShowMessage(tr("A download is running. Cancel it first, then open the next page."));
        return;
    }
    std::vector<QString> fresh;
    for (const QString& given : pages) {
        const QString text = given.trimmed();
        if (text.isEmpty())
            continue;
        const auto listed = std::find_if(m_pages.begin(), m_pages.end(), [&](const std::unique_ptr<ListedPage>& p) {
            return p->page == text && p->state != ListedPage::State::Failed;
        });
        if (listed != m_pages.end()) {
            m_pageList->Select((*listed)->job);
            continue;
        }
        if (std::find(fresh.begin(), fresh.end(), text) == fresh.end())
            fresh.push_back(text);
    }
    if (fresh.empty())
        return;
    // A page that failed before is read again.
    for (const QString& text : fresh) {
        for (auto at = m_pages.begin(); at != m_pages.end();) {
            if ((*at)->page == text)
                RemovePage((*at++)->job);
            else
                ++at;
        }
    }
    const std::shared_ptr<CancelSignal> cancel = FreshCancel();
    m_runFolder.clear();
    if (m_phase == Phase::Finished)
        m_phase = Phase::Found;
    PageField()->setText(fresh.back());
    for (const QString& text : fresh) {
        auto listed = std::make_unique<ListedPage>();
        listed->job = ++m_job;
        listed->page = text;
        listed->title = text;
        listed->key = text;
        listed->model = new GalleryModel(kPreviewSize, this);
        listed->model->SetShowOptions(OptionPicturesBox()->isChecked());
        listed->model->SetShowDescription(DescriptionPicturesBox()->isChecked());
        connect(listed->model, &QAbstractItemModel::dataChanged, this, [this] { Update(); });
        const quint64 job = listed->job;
        m_pages.push_back(std::move(listed));
        m_pageList->Add(job, text);
        m_thread->Post([job, page = ToU16String(text), folder = ToU16String(m_runBar->SaveFolder()),
                        previews = m_options.previews, cancel](GalleryWorker& worker) {
            worker.Load(job, page, folder, previews, cancel);
        });
    }
    m_pageList->Select(m_pages.back()->job);
    ShowPage(m_pages.back()->job);
    ShowMessage(fresh.size() == 1 ? tr("Reading the page…") : tr("Reading %1 pages…").arg(fresh.size()));
    Settle();
}

void GalleryWindow::RemovePage(quint64 job) {
    if (m_phase == Phase::Downloading)
        return;
    const auto at = std::find_if(m_pages.begin(), m_pages.end(),
                                 [job](const std::unique_ptr<ListedPage>& page) { return page->job == job; });
    if (at == m_pages.end())
        return;
    // The changes kept for the batch may name its model: they land before it goes.
    ApplyLater();
    GalleryModel* model = (*at)->model;
    m_pages.erase(at);
    m_pageList->Remove(job);
    if (m_model == model)
        ShowPage(m_pageList->Selected());
    if (m_model == model)
        ShowPage(0);
    model->deleteLater();
    m_thread->Post([job](GalleryWorker& worker) { worker.Forget(job); });
    Settle();
}

void GalleryWindow::OpenSavedPage() {
    const QStringList paths = PageFileDialog::Choose(this, GallerySettings::PageFolder());
    if (paths.isEmpty())
        return;
    GallerySettings::SetPageFolder(QFileInfo(paths.front()).absolutePath());
    OpenPages(paths);
}

void GalleryWindow::ChangeSaveFolder() {
    const std::optional<QString> folder = SaveFolderDialog::Choose(this, SaveFolderField()->text());
    if (!folder)
        return;
    m_runBar->SetSaveFolder(QDir::toNativeSeparators(*folder));
    GallerySettings::SetSaveFolder(m_runBar->SaveFolder());
}

void GalleryWindow::Download() {
    if (Busy())
        return;
    std::vector<DownloadPage> pages;
    int total = 0;
    for (const std::unique_ptr<ListedPage>& page : m_pages) {
        if (page->state != ListedPage::State::Found && page->state != ListedPage::State::Saved)
            continue;
        const std::vector<int> rows = page->model->TickedRows();
        if (rows.empty())
            continue;
        pages.push_back({page->job, ToU16String(page->page), rows});
        total += static_cast<int>(rows.size());
    }
    if (pages.empty()) {
        if (!m_pages.empty())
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
    m_runPages.clear();
    for (const DownloadPage& page : pages) {
        ListedPage& listed = *Listed(page.job);
        listed.model->BeginRun(page.items);
        listed.saved = 0;
        listed.failed = 0;
        m_runPages.push_back(page.job);
    }
    m_done = 0;
    m_total = total;
    m_runFolder.clear();
    m_runBar->SetCount(0, total);
    m_phase = Phase::Downloading;
    const quint64 job = ++m_job;
    ShowMessage(tr("Downloading the pictures…"));
    Update();
    m_thread->Post([job, pages = std::move(pages), folder = ToU16String(saveFolder),
                    cancel = FreshCancel()](GalleryWorker& worker) { worker.Download(job, pages, folder, cancel); });
}

void GalleryWindow::Cancel() {
    if ((!Busy() && !Previewing()) || !m_cancelSignal)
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
    ListedPage* page = Listed(job);
    if (page == nullptr)
        return;
    Guarded([&] {
        const ItemPage& item = loaded.page;
        const QString key = item.item.empty() ? page->page : ToQString(item.item);
        for (const std::unique_ptr<ListedPage>& other : m_pages) {
            if (other.get() != page && other->key == key && other->state != ListedPage::State::Failed) {
                // The same item twice is one row: the one listed first stays.
                const quint64 kept = other->job;
                const QString title = other->title;
                RemovePage(job);
                m_pageList->Select(kept);
                ShowMessage(tr("That item is in the list already: %1.").arg(title));
                return;
            }
        }
        page->key = key;
        if (!item.title.empty())
            page->title = ToQString(item.title);
        page->state = ListedPage::State::Found;
        page->previewing = m_options.previews;
        page->model->SetItem(item);
        ShowRow(*page);
        QString words;
        if (item.options.empty() && item.description.empty())
            words = tr("Pictures found: %1. Untick those you do not want, then press Download.")
                        .arg(item.gallery.size());
        else
            words = tr("Pictures found: %1 in the gallery, %2 of the item's options and %3 of its description; "
                       "\"Option pictures\" and \"Description pictures\" show them. Untick those you do not "
                       "want, then press Download.")
                        .arg(item.gallery.size())
                        .arg(item.options.size())
                        .arg(item.description.size());
        const QString failure = ToQString(loaded.descriptionFailure);
        if (!failure.isEmpty())
            words += QLatin1Char('\n') + tr("The pictures of the item's description could not be had.");
        ShowMessage(words, failure);
        Settle();
    });
    emit PageSettled();
}

void GalleryWindow::OnPageFailed(quint64 job, const std::u16string& failure, bool cancelled) {
    ThreadHandoff::Receive();
    ListedPage* page = Listed(job);
    if (page == nullptr)
        return;
    Guarded([&] {
        const QString message = ToQString(failure);
        page->state = ListedPage::State::Failed;
        QString words;
        if (cancelled && message.isEmpty()) {
            words = tr("Stopped; the page was not read.");
            page->failure = tr("stopped");
            ShowMessage(words);
        } else {
            words = PlainWords::For(PlainWords::Subject::Page, message);
            page->failure = words;
            ShowMessage(words, message);
        }
        ShowRow(*page);
        Settle();
    });
    emit PageSettled();
}

void GalleryWindow::OnPictureFetching(quint64 job, int item) {
    ThreadHandoff::Receive();
    if (GalleryModel* model = ModelOf(job))
        Later([model, item] { model->SetFetching(item); });
}

void GalleryWindow::OnPreviewReady(quint64 job, int item, const QImage& preview, QSize pixels) {
    ThreadHandoff::Receive();
    GalleryModel* model = ModelOf(job);
    if (model == nullptr)
        return;
    Guarded([&] { Later([model, item, preview, pixels] { model->SetPreview(item, preview, pixels); }); });
}

void GalleryWindow::OnPreviewFailed(quint64 job, int item, const std::u16string& failure) {
    ThreadHandoff::Receive();
    GalleryModel* model = ModelOf(job);
    if (model == nullptr)
        return;
    Guarded([&] {
        Later([model, item, message = ToQString(failure)] {
            model->SetFailed(item, PlainWords::For(PlainWords::Subject::Picture, message), message);
        });
    });
}

void GalleryWindow::OnPreviewsEnded(quint64 job) {
    ThreadHandoff::Receive();
    ListedPage* page = Listed(job);
    if (page == nullptr)
        return;
    Guarded([&] {
        ApplyLater();
        page->previewing = false;
        // A tile whose fetching was stopped waits for the download.
        for (int item = 0; item < page->model->rowCount(); ++item)
            page->model->SetNotFetched(item);
        if (m_phase != Phase::Downloading && !Previewing() && m_cancelSignal && m_cancelSignal->Raised())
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

void GalleryWindow::OnItemStarted(quint64 job, quint64 page) {
    ThreadHandoff::Receive();
    ListedPage* listed = Listed(page);
    if (job != m_job || listed == nullptr)
        return;
    Guarded([&] {
        listed->state = ListedPage::State::Saving;
        ShowRow(*listed);
    });
}

void GalleryWindow::OnItemEnded(quint64 job, quint64 page, int saved, int failed) {
    ThreadHandoff::Receive();
    ListedPage* listed = Listed(page);
    if (job != m_job || listed == nullptr)
        return;
    Guarded([&] {
        listed->state = ListedPage::State::Saved;
        listed->saved = saved;
        listed->failed = failed;
        ShowRow(*listed);
    });
}

void GalleryWindow::OnPictureStarted(quint64 job, quint64 page, int item) {
    ThreadHandoff::Receive();
    GalleryModel* model = ModelOf(page);
    if (job != m_job || model == nullptr)
        return;
    Later([model, item] { model->SetFetching(item); });
}

void GalleryWindow::OnPictureSaved(quint64 job, quint64 page, int item, const std::u16string& fileName) {
    ThreadHandoff::Receive();
    GalleryModel* model = ModelOf(page);
    if (job != m_job || model == nullptr)
        return;
    Guarded([&] {
        ++m_done;
        Later([model, item, name = ToQString(fileName)] { model->SetSaved(item, name); });
    });
}

void GalleryWindow::OnPictureFailed(quint64 job, quint64 page, int item, const std::u16string& failure) {
    ThreadHandoff::Receive();
    GalleryModel* model = ModelOf(page);
    if (job != m_job || model == nullptr)
        return;
    Guarded([&] {
        ++m_done;
        Later([model, item, message = ToQString(failure)] {
            model->SetFailed(item, PlainWords::For(PlainWords::Subject::Picture, message), message);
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
        QStringList details;
        for (const quint64 run : m_runPages) {
            ListedPage* page = Listed(run);
            if (page == nullptr)
                continue;
            page->model->EndRun();
            // A page the run did not reach, or left halfway, is as it was found.
            if (page->state == ListedPage::State::Saving || page->state == ListedPage::State::Found) {
                page->state = ListedPage::State::Found;
                ShowRow(*page);
            }
            for (int row = 0; row < page->model->rowCount(); ++row) {
                const GalleryTile& tile = page->model->Tile(row);
                if (tile.state == GalleryTile::State::Failed)
                    details.push_back(tile.address + QStringLiteral(": ") + tile.details);
            }
        }
        m_phase = Phase::Finished;
        const int total = m_total;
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
