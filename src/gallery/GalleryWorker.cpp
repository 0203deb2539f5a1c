#include "gallery/GalleryWorker.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "common/Cancelled.h"
#include "gallery/PreviewPool.h"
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

// What the pictures waiting for their previews may hold at most, besides the one being saved.
constexpr std::size_t kPreviewBytes = std::size_t{16} << 20;

// A few decoders, leaving a core to the window and one to the run: more finish the previews of a
// fast server's pictures sooner but take the cores the run and the server need, so that the run
// itself ends later (measured in bench/gallery-window-bench.py).
int PreviewThreads() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 2, 1, 3);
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
    SignallingObserver(GalleryWorker& worker, quint64 job, PreviewPool& previews)
        : m_worker(worker), m_job(job), m_previews(previews) {}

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
        m_worker.Post([&] { emit m_worker.PictureSaved(m_job, index, FileNameOf(path)); });
        GalleryWorker& worker = m_worker;
        const quint64 job = m_job;
        m_previews.Decode(bytes, QString::fromStdU16String(path),
                          [&worker, job, index](const QImage& preview) {
                              worker.Post([&] { emit worker.PreviewReady(job, index, preview); });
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
    PreviewPool& m_previews;
};

GalleryWorker::GalleryWorker(ClientSettings settings, QSize previewSize, std::function<TimeOfDay()> localTime)
    : m_settings(std::move(settings)),
      m_previewSize(previewSize),
      m_localTime(std::move(localTime)),
      m_previews(std::make_unique<PreviewPool>(previewSize, PreviewThreads(), kPreviewBytes)) {}

GalleryWorker::~GalleryWorker() {
    // The client and the last cancel signal go on this thread; the window, which waits for the
    // thread to end, takes the handoff after it, so it sees them gone.
    m_previews.reset();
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
    SignallingObserver observer(*this, job, *m_previews);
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
