#include "gallery/GalleryWorker.h"

#include <QFileInfo>
#include <exception>
#include <vector>

#include "common/Cancelled.h"
#include "gallery/PreviewImage.h"
#include "platform/CancelSignal.h"
#include "run/GalleryRun.h"
#include "ui/FailureDisplay.h"
#include "ui/QtText.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

QStringList ToQStringList(const std::vector<std::u16string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::u16string& text : texts)
        list.push_back(ToQString(text));
    return list;
}

// The message of the failure being handled, for the window to put in words; empty for a stop.
QString CurrentFailure() {
    return ToQString(FailureMessage(std::current_exception()).value_or(std::u16string()));
}

// Hands each step of a download to the worker's signals, on the run's thread; the preview is
// scaled here, so the window's thread only ever sees tile-sized images.
class SignallingObserver : public GalleryObserver {
public:
    SignallingObserver(GalleryWorker& worker, quint64 job, QSize previewSize)
        : m_worker(worker), m_job(job), m_previewSize(previewSize) {}

    void RunFolderCreated(const std::u16string& runFolder) override {
        end.runFolder = ToQString(runFolder);
        emit m_worker.RunFolderCreated(m_job, end.runFolder);
    }
    void PictureStarted(std::int32_t index) override { emit m_worker.PictureStarted(m_job, index); }
    void PictureFetched(std::int32_t, const std::u16string&, std::span<const std::uint8_t>) override {}
    void PictureSaved(std::int32_t index, const std::u16string& path,
                      std::span<const std::uint8_t> bytes) override {
        ++end.saved;
        const QImage preview = PreviewImage(bytes, m_previewSize);
        emit m_worker.PictureSaved(m_job, index, QFileInfo(ToQString(path)).fileName(), preview);
    }
    void PictureFailed(std::int32_t index, const std::u16string& message) override {
        ++end.failed;
        emit m_worker.PictureFailed(m_job, index, ToQString(message));
    }

    // What the run did so far, for the end however it comes.
    GalleryRunEnd end;

private:
    GalleryWorker& m_worker;
    quint64 m_job;
    QSize m_previewSize;
};

}  // namespace

GalleryWorker::GalleryWorker(ClientSettings settings, QSize previewSize, std::function<TimeOfDay()> localTime)
    : m_settings(std::move(settings)), m_previewSize(previewSize), m_localTime(std::move(localTime)) {}

GalleryWorker::~GalleryWorker() = default;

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

void GalleryWorker::Load(quint64 job, const QString& page, const std::shared_ptr<CancelSignal>& cancel) {
    try {
        cancel->ThrowIfRaised();
        const GalleryPageSource source = ParseGalleryPage(ToU16String(page));
        const FoundGallery found = LoadGallery(ClientFor(cancel), source);
        emit PageLoaded(job, ToQStringList(found.pictures), ToQStringList(found.options));
    } catch (...) {
        emit PageFailed(job, CurrentFailure(), cancel->Raised());
    }
}

void GalleryWorker::Download(quint64 job, const QStringList& pictures, const QString& saveFolder,
                             const std::shared_ptr<CancelSignal>& cancel) {
    SignallingObserver observer(*this, job, m_previewSize);
    try {
        std::vector<std::u16string> addresses;
        addresses.reserve(static_cast<std::size_t>(pictures.size()));
        for (const QString& picture : pictures)
            addresses.push_back(ToU16String(picture));
        GalleryRunOptions options;
        options.localTime = m_localTime;
        options.observer = &observer;
        options.cancel = cancel.get();
        cancel->ThrowIfRaised();
        const GalleryRunResult result =
            SaveGallery(ClientFor(cancel), addresses, ToU16String(saveFolder), options);
        observer.end.runFolder = ToQString(result.runFolder);
        observer.end.saved = result.saved;
        observer.end.failed = result.failed;
    } catch (...) {
        observer.end.failure = CurrentFailure();
        observer.end.cancelled = cancel->Raised() && observer.end.failure.isEmpty();
    }
    emit RunEnded(job, observer.end);
}

}  // namespace fotomanta
