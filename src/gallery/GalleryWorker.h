#pragma once

#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/LocalTime.h"
#include "web/ClientSettings.h"

namespace fotomanta {

class CancelSignal;
class HttpClient;
class PreviewPool;

// The pictures a page lists, as the window learns them.
struct GalleryPage {
    std::vector<std::u16string> pictures;
    std::vector<std::u16string> options;
};

// How a download ended, as the window learns it.
struct GalleryRunEnd {
    std::u16string runFolder;
    int saved = 0;
    int failed = 0;
    bool cancelled = false;
    // The run's own message when a failure ended it; empty otherwise.
    std::u16string failure;
};

// The gallery run on a thread of its own: reads pages and saves pictures, and reports every step
// by a signal, which reaches the window queued. It lives on its thread; its jobs are started
// there (QMetaObject::invokeMethod), each with the cancel signal that stops it. One HTTP client
// serves the jobs of one cancel signal, so a download goes on the connection and with the
// cookies of the page it came from. What crosses between the threads is plain C++ text, copied
// whole: no implicitly shared Qt data is held by both. Previews are decoded beside the run, on
// the threads of a small pool.
class GalleryWorker : public QObject {
    Q_OBJECT

public:
    // `settings` are the client's (its cancel signal is each job's own); previews are scaled to
    // at most `previewSize`; `localTime` names the run folders.
    GalleryWorker(ClientSettings settings, QSize previewSize, std::function<TimeOfDay()> localTime);
    ~GalleryWorker() override;

    // Reads `page` (an address or a saved page's path) and finds its gallery.
    void Load(quint64 job, const std::u16string& page, const std::shared_ptr<CancelSignal>& cancel);
    // Saves `pictures` in a new run folder inside `saveFolder`.
    void Download(quint64 job, const std::vector<std::u16string>& pictures, const std::u16string& saveFolder,
                  const std::shared_ptr<CancelSignal>& cancel);

signals:
    // The page's gallery and option pictures.
    void PageLoaded(quint64 job, const fotomanta::GalleryPage& page);
    // The page could not be had: the run's message; `cancelled` when the user stopped it.
    void PageFailed(quint64 job, const std::u16string& message, bool cancelled);
    // The run folder exists.
    void RunFolderCreated(quint64 job, const std::u16string& runFolder);
    // Picture `index` of the download is being fetched.
    void PictureStarted(quint64 job, int index);
    // Picture `index` is saved as `fileName`.
    void PictureSaved(quint64 job, int index, const std::u16string& fileName);
    // The scaled picture of saved picture `index` (null when its bytes are no picture Qt can
    // show); it may come after the end of the download, whose files are all written by then.
    void PreviewReady(quint64 job, int index, const QImage& preview);
    // Picture `index` failed with the run's `message`; the run goes on.
    void PictureFailed(quint64 job, int index, const std::u16string& message);
    // The download has ended, however it ended.
    void RunEnded(quint64 job, const fotomanta::GalleryRunEnd& end);

private:
    friend class SignallingObserver;

    HttpClient& ClientFor(const std::shared_ptr<CancelSignal>& cancel);
    // Emits a signal to the window's thread.
    template <class Emit>
    void Post(Emit&& emitSignal);

    ClientSettings m_settings;
    QSize m_previewSize;
    std::function<TimeOfDay()> m_localTime;
    // The client of the latest cancel signal; both live and die on this thread.
    std::shared_ptr<CancelSignal> m_clientCancel;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<PreviewPool> m_previews;
};

}  // namespace fotomanta

Q_DECLARE_METATYPE(std::u16string)
Q_DECLARE_METATYPE(fotomanta::GalleryPage)
Q_DECLARE_METATYPE(fotomanta::GalleryRunEnd)
