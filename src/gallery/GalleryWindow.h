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
class PictureGrid;
class RunBar;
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
};

// The gallery window: a page comes in (typed, opened, dropped or given to the program), its
// pictures show as a grid of tiles to tick, and Download saves the ticked ones in a new run
// folder. The page and the pictures are fetched on a thread of the window's own, which reports
// each step by a queued signal, so the window answers throughout; Cancel, or closing the window,
// stops the run at once.
class GalleryWindow : public QWidget {
    Q_OBJECT

public:
    explicit GalleryWindow(GalleryWindowOptions options = {});
    ~GalleryWindow() override;

    // Reads `page` (an address, or a saved page's path) and shows its pictures; refused while a
    // download runs.
    void OpenPage(const QString& page);
    // Asks for a saved page with the file dialog and opens it.
    void OpenSavedPage();
    // Lets the user choose the save folder with the desktop's folder dialog.
    void ChangeSaveFolder();
    // Saves the ticked pictures in a new run folder inside the save folder.
    void Download();
    // Stops what is running: the page being read, or the download.
    void Cancel();
    // Opens the last run folder in the file manager.
    void OpenRunFolder();

    // True while a page is read or pictures are saved.
    bool Busy() const { return m_phase == Phase::Loading || m_phase == Phase::Downloading; }
    // True while the pictures of the page are fetched for their previews.
    bool Previewing() const { return m_previewing; }
    // True while the run's thread runs; it ends when the window closes.
    bool RunThreadRunning() const;
    // The folder of the last download; empty before one made it.
    const QString& RunFolder() const { return m_runFolder; }

    // The controls, for the tests and screen readers that look them up.
    QLineEdit* PageField() const;
    QPushButton* OpenSavedPageButton() const;
    QListView* Grid() const;
    GalleryModel* Model() const { return m_model; }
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
    // The fetching of the page's pictures for their previews has ended, or was stopped.
    void PreviewsSettled();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Phase { Empty, Loading, Found, Downloading, Finished };

    void CreateRooms();
    void SetTabOrder();
    void ConnectWorker();
    void Update();
    void ShowMessage(const QString& words, const QString& details = {});
    std::shared_ptr<CancelSignal> FreshCancel();
    // Keeps a change of a tile for the next batch; the window paints at most one batch per
    // frame, however fast the pictures come.
    void Later(std::function<void()> change);
    // Applies the changes kept so far, and the bar's count.
    void ApplyLater();
    // Runs a handler; a failure that escapes it is said in the window, never passed to Qt.
    void Guarded(const std::function<void()>& handler) noexcept;

    void OnPageLoaded(quint64 job, const LoadedItem& loaded);
    void OnPageFailed(quint64 job, const std::u16string& message, bool cancelled);
    void OnPictureFetching(quint64 job, int item);
    void OnPreviewReady(quint64 job, int item, const QImage& preview, QSize pixels);
    void OnPreviewFailed(quint64 job, int item, const std::u16string& message);
    void OnPreviewsEnded(quint64 job);
    void OnRunFolderCreated(quint64 job, const std::u16string& runFolder);
    void OnPictureStarted(quint64 job, int index);
    void OnPictureSaved(quint64 job, int index, const std::u16string& fileName);
    void OnPictureFailed(quint64 job, int index, const std::u16string& message);
    void OnRunEnded(quint64 job, const GalleryRunEnd& end);

    GalleryWindowOptions m_options;
    Phase m_phase = Phase::Empty;
    quint64 m_job = 0;
    // The job of the page shown, which its previews carry.
    quint64 m_pageJob = 0;
    bool m_previewing = false;
    std::shared_ptr<CancelSignal> m_cancelSignal;
    // The grid rows of the running download, by the run's picture index.
    std::vector<int> m_runRows;
    int m_done = 0;
    QString m_runFolder;
    std::vector<std::function<void()>> m_later;
    QTimer m_batch;

    GalleryModel* m_model;
    PageBar* m_pageBar = nullptr;
    MessageArea* m_message = nullptr;
    PictureGrid* m_grid = nullptr;
    RunBar* m_runBar = nullptr;
    PageDrops* m_drops = nullptr;
    std::unique_ptr<WorkerThread> m_thread;
};

}  // namespace fotomanta
