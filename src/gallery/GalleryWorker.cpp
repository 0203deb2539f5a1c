#include "gallery/GalleryWorker.h"

#include <exception>

#include "common/Cancelled.h"
#include "gallery/PreviewImage.h"
#include "gallery/ThreadHandoff.h"
#include "platform/CancelSignal.h"
#include "run/GalleryRun.h"
#include "ui/FailureDisplay.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

// The message of the failure being handled, for the window to put in words; empty for a stop.
std::u16string CurrentFailure() {
    return FailureMessage(std::current_exception()).value_or(std::u16string());
}

// The last part of a path: the file's own name.
std::u16string FileNameOf(const std::u16string& path) {
    const std::size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

template <class Emit>
void GalleryWorker::Post(Emit&& emitSignal) {
    ThreadHandoff::Send(std::forward<Emit>(emitSignal));
}

// Hands each step of a download to the worker's signals, on the run's thread; the preview is
// scaled here, so the window's thread only ever sees tile-sized images.
class SignallingObserver : public GalleryObserver {
public:
    SignallingObserver(GalleryWorker& worker, quint64 job, QSize previewSize)
        : m_worker(worker), m_job(job), m_previewSize(previewSize) {}

    void RunFolderCreated(const std::u16string& runFolder) override {
        end.runFolder = runFolder;
        m_worker.Post([&] { emit m_worker.RunFolderCreated(m_job, runFolder); });
    }
    void PictureStarted(std::int32_t index) override {
        m_worker.Post([&] { emit m_worker.PictureStarted(m_job, index); });
    }
    void PictureFetched(std::int32_t, const std::u16string&, std::span<const std::uint8_t>) override {}
    void PictureSaved(std::int32_t index, const std::u16string& path,
                      std::span<const std::uint8_t> bytes) override {
        ++end.saved;
        // Made and let go inside the handoff, so that the window's thread alone holds it after.
        m_worker.Post([&] {
            const QImage preview = PreviewImage(bytes, m_previewSize);
            emit m_worker.PictureSaved(m_job, index, FileNameOf(path), preview);
        });
    }
    void PictureFailed(std::int32_t index, const std::u16string& message) override {
        ++end.failed;
        m_worker.Post([&] { emit m_worker.PictureFailed(m_job, index, message); });
    }

    // What the run did so far, for the end however it comes.
    GalleryRunEnd end;

private:
    GalleryWorker& m_worker;
    quint64 m_job;
    QSize m_previewSize;
};

GalleryWorker::GalleryWorker(ClientSettings settings, QSize previewSize, std::function<TimeOfDay()> localTime)
    : m_settings(std::move(settings)), m_previewSize(previewSize), m_localTime(std::move(localTime)) {}

GalleryWorker::~GalleryWorker() {
    // The client and the last cancel signal go on this thread; the window, which waits for the
    // thread to end, takes the handoff after it, so it sees them gone.
    m_http.reset();
    m_clientCancel.reset();
    ThreadHandoff::Receive();
}

HttpClient& GalleryWorker::ClientFor(const std::shared_ptr<CancelSignal>& cancel) {
    if (!m_http || m_clientCancel != cancel) {
        // The old client watches a signal that has been raised; it goes before its signal does.
        m_http.reset();
        m_clientCancel = cancel;
        ClientSettings settings = m_settings;
        settings.cancel = cancel.get();
        m_http = std::make_unique<HttpClient>(settings);
    }
    return *m_http;
}

void GalleryWorker::Load(quint64 job, const std::u16string& page,
                         const std::shared_ptr<CancelSignal>& cancel) {
    try {
        cancel->ThrowIfRaised();
        const GalleryPageSource source = ParseGalleryPage(page);
        const FoundGallery found = LoadGallery(ClientFor(cancel), source);
        Post([&] { emit PageLoaded(job, GalleryPage{found.pictures, found.options}); });
    } catch (...) {
        const std::u16string message = CurrentFailure();
        Post([&] { emit PageFailed(job, message, cancel->Raised()); });
    }
}

void GalleryWorker::Download(quint64 job, const std::vector<std::u16string>& pictures,
                             const std::u16string& saveFolder, const std::shared_ptr<CancelSignal>& cancel) {
    SignallingObserver observer(*this, job, m_previewSize);
    try {
        GalleryRunOptions options;
        options.localTime = m_localTime;
        options.observer = &observer;
        options.cancel = cancel.get();
        cancel->ThrowIfRaised();
        const GalleryRunResult result = SaveGallery(ClientFor(cancel), pictures, saveFolder, options);
        observer.end.runFolder = result.runFolder;
        observer.end.saved = result.saved;
        observer.end.failed = result.failed;
    } catch (...) {
        observer.end.failure = CurrentFailure();
        observer.end.cancelled = cancel->Raised() && observer.end.failure.empty();
    }
    Post([&] { emit RunEnded(job, observer.end); });
}

}  // namespace fotomanta
