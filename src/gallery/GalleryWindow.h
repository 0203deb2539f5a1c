#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gallery/GalleryWorker.h"
#include "platform/LocalTime.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace fotomanta {

class CancelSignal;
class GalleryModel;
class MessageArea;
class PageBar;
class PageDrops;
struct ListedPage;
class ListedPages;
class PageListView;
class PictureGrid;
class RunBar;
class TileBatch;
class WorkerThread;

// What a gallery window may be given besides its defaults: the program's --cacert, a test's clock.
struct GalleryWindowOptions {
    // One more certificate authority to trust (a PEM file); empty: none.
    std::string extraAuthorityFile;
    // The clock that names the run folders.
    std::function<TimeOfDay()> localTime = LocalTime;
    // Fetch a page's pictures for their previews as soon as it is read; off, they are fetched by
    // Download only (the tests of saved shop pages, whose pictures are on the shop's servers).
    bool previews = true;
    // Host and port pairs dialled at a given address instead of the one name lookup gives (the
    // benchmark's shop under its own names on 127.0.0.1).
    std::vector<ResolveEntry> resolve;
    // The bytes of pictures the store holds in memory before it puts them in its temporary file
    // (a test's 0 puts every one there).
    std::size_t storeMemory = GalleryWorker::kStoreMemory;
    // How host names are looked up; empty: the system's resolver (tests keep every lookup here).
    NameResolver lookup;
    // The most pictures in flight per host: 0, the client's default (the server's limit over
    // HTTP/2, 6 connections over HTTP/1.1); 1 fetches them one after another (a test's scripted
    // site, which answers its connections in turn).
    int parallelMax = 0;
};

// What the picture store holds: the bytes in memory and those its temporary file takes on disk.
struct PictureStoreUse {
    std::size_t memoryBytes = 0;
    std::int64_t spillAllocatedBytes = 0;
};

// The gallery window: pages come in (typed, pasted, opened, dropped or given to the program),
// each a row of the list of pages; the selected one's pictures show in sections of tiles to tick,
// previewed as they are fetched; Download saves the ticked ones of every page in a new run
// folder. Pages and pictures are fetched on a thread of the window's own, which reports each step
// by a queued signal, so the window answers throughout; Cancel, or closing the window, stops all
// of it at once.
class GalleryWindow : public QWidget {
    Q_OBJECT

public:
    explicit GalleryWindow(GalleryWindowOptions options = {});
    ~GalleryWindow() override;

    // Reads `page` (an address, or a saved page's path) as a new row of the list and shows its
    // pictures; a page listed already is read again in place of its row. Refused while a
    // download runs.
    void OpenPage(const QString& page);
    // Reads each of `pages` as a row of the list; a page listed already is only selected.
    void OpenPages(const QStringList& pages);
    // Reads the markup `html` that a browser rendered at `address` (only read, never run) as a new
    // row, in place of a row of the same address. Gives the page's job; 0 while a download runs.
    quint64 OpenRenderedPage(const QString& address, std::string html);
    // Saves every picture of the page read as `job` (gallery, options and description, whatever
    // the boxes show) in a new run folder of its own; false while a download runs or when the
    // page has no pictures read.
    bool SaveWholePage(quint64 job);
    // Asks for saved pages with the file dialog and opens them.
    void OpenSavedPage();
    // Removes the row of the page read as `job`; refused while a download runs.
    void RemovePage(quint64 job);
    // Lets the user choose the save folder with the desktop's folder dialog.
    void ChangeSaveFolder();
    // Saves the ticked pictures of every page in a new run folder inside the save folder.
    void Download();
    // Stops what is running: the pages being read, the previews being fetched, the download.
    void Cancel();
    // Opens the last run folder in the file manager.
    void OpenRunFolder();

    // True while a page is read or pictures are saved.
    bool Busy() const { return m_phase == Phase::Loading || m_phase == Phase::Downloading; }
    // True while a download runs.
    bool Downloading() const { return m_phase == Phase::Downloading; }
    // The listed page read as `job`; null when it is not listed.
    const ListedPage* Listed(quint64 job) const;
    // True while pictures are fetched for their previews.
    bool Previewing() const;
    // True while the run's thread runs; it ends when the window closes.
    bool RunThreadRunning() const;
    // The folder of the last download; empty before one made it.
    const QString& RunFolder() const { return m_runFolder; }
    // What the picture store holds once the jobs given to the run's thread so far have run (for
    // the tests); waits for them.
    PictureStoreUse StoreUse() const;

    // The controls, for the tests and screen readers that look them up.
    QLineEdit* PageField() const;
    QPushButton* OpenSavedPageButton() const;
    PageListView* Pages() const { return m_pageList; }
    QListView* Grid() const;
    // The pictures of the page selected (an empty model before any page).
    GalleryModel* Model() const { return m_model; }
    // The pictures of the page read as `job`; null when it is not listed.
    GalleryModel* ModelOf(quint64 job) const;
    QCheckBox* OptionPicturesBox() const;
    QCheckBox* DescriptionPicturesBox() const;
    PictureGrid* Pictures() const { return m_grid; }
    QLineEdit* SaveFolderField() const;
    QPushButton* ChangeButton() const;
    QPushButton* DownloadButton() const;
    QPushButton* CancelButton() const;
    QPushButton* OpenFolderButton() const;
    QProgressBar* ProgressBar() const;
    QLabel* MessageLabel() const;
    QToolButton* DetailsButton() const;
    QPlainTextEdit* DetailsText() const;

signals:
    // A page's pictures are in the grid, or its failure is shown.
    void PageSettled();
    // A download has ended, however it ended.
    void RunSettled();
    // The fetching of a page's pictures for their previews has ended, or was stopped.
    void PreviewsSettled();
    // The page read as `job` is read (Listed() tells how) or failed with `words` (a stop when
    // `cancelled`); a page of an item listed already is taken off and failed.
    void PageRead(quint64 job, bool cancelled, const QString& words);
    // A download takes `count` pictures of the page read as `job`.
    void PageRunStarted(quint64 job, int count);
    // One picture of the page read as `job` is saved, or failed, in the download.
    void PagePictureDone(quint64 job);
    // The download has saved the pictures of the page read as `job` in `folder`.
    void PageRunEnded(quint64 job, int saved, int failed, const QString& folder);
    // The download ended before the pictures of the page read as `job` were saved: stopped when
    // `cancelled`, else failed with `words`.
    void PageRunStopped(quint64 job, bool cancelled, const QString& words);
    // The row of the page read as `job` was removed by RemovePage.
    void PageRemoved(quint64 job);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Phase { Empty, Loading, Found, Downloading, Finished };

    void CreateRooms();
    void SetTabOrder();
    void ConnectWorker();
    void Update();
    void Settle();
    void ShowPage(quint64 job);
    // Lists `pages` (read again when listed or failed); the rows of `replaced`, already taken off
    // the list, are forgotten by the run after the new pages are read.
    // With `html`, the one page is the address that markup was rendered at.
    void ReadPages(const QStringList& pages, std::vector<quint64> replaced, std::string html = {});
    // Starts the download of `pages`.
    void StartDownload(std::vector<DownloadPage> pages, const QString& saveFolder);
    // Takes the row of `job` off the list; the run still keeps its item.
    void RemoveRow(quint64 job);
    // Takes the row of `job` off the list and has the run forget its item.
    void TakeOffPage(quint64 job);
    // Has the run forget the items of `jobs` and the pictures no other page shows.
    void ForgetPages(const std::vector<quint64>& jobs);
    // Shows the page given after `failed` in the same batch that has not failed, when `failed`
    // is shown.
    void ShowNextGiven(quint64 failed);
    void ShowMessage(const QString& words, const QString& details = {});
    std::shared_ptr<CancelSignal> FreshCancel();
    // Runs a handler; a failure that escapes it is said in the window, never passed to Qt.
    void Guarded(const std::function<void()>& handler) noexcept;
    // The row, or the pictures, of the page read as `page` while `job` is the download that
    // runs; null for a report of an earlier download or of a page no longer listed.
    ListedPage* DownloadPageOf(quint64 job, quint64 page) const;
    GalleryModel* DownloadModelOf(quint64 job, quint64 page) const;

    void OnPageLoaded(quint64 job, const LoadedItem& loaded, const std::vector<PlannedPicture>& plan);
    void OnPageFailed(quint64 job, const std::u16string& message, bool cancelled);
    void OnPictureFetching(quint64 job, int item);
    void OnPreviewReady(quint64 job, int item, const QImage& preview, QSize pixels);
    void OnPreviewFailed(quint64 job, int item, const std::u16string& message);
    void OnPreviewsEnded(quint64 job);
    // Counts a preview of the page read as `job` (or its failure) in.
    void PreviewIn(quint64 job);
    void OnRunFolderCreated(quint64 job, const std::u16string& runFolder);
    void OnItemStarted(quint64 job, quint64 page);
    void OnItemEnded(quint64 job, quint64 page, int saved, int failed);
    void OnPictureStarted(quint64 job, quint64 page, int item);
    void OnPictureSaved(quint64 job, quint64 page, int item, const std::u16string& fileName);
    void OnPictureFailed(quint64 job, quint64 page, int item, const std::u16string& message);
    void OnRunEnded(quint64 job, const GalleryRunEnd& end);

    GalleryWindowOptions m_options;
    Phase m_phase = Phase::Empty;
    quint64 m_job = 0;
    std::shared_ptr<CancelSignal> m_cancelSignal;
    std::unique_ptr<ListedPages> m_pages;
    // The pages of the running download.
    std::vector<quint64> m_runPages;
    // The pages given last, in their order (a drop, a paste, the program's arguments).
    std::vector<quint64> m_given;
    int m_done = 0;
    int m_total = 0;
    QString m_runFolder;
    GalleryModel* m_emptyModel;
    GalleryModel* m_model;
    TileBatch* m_batch;
    PageBar* m_pageBar = nullptr;
    MessageArea* m_message = nullptr;
    PageListView* m_pageList = nullptr;
    PictureGrid* m_grid = nullptr;
    RunBar* m_runBar = nullptr;
    PageDrops* m_drops = nullptr;
    std::unique_ptr<WorkerThread> m_thread;
};

}  // namespace fotomanta
