#include "gallery/GalleryWorker.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "common/Cancelled.h"
#include "gallery/PreviewPool.h"
#include "gallery/ThreadHandoff.h"
#include "platform/CancelSignal.h"
#include "run/GalleryRun.h"
#include "run/ItemRun.h"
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

// The host part of an address ("img@127.0.0.1:8080" of "http://img@127.0.0.1:8080/1.jpg"), in
// lower case; empty for a path.
std::u16string HostOf(const std::u16string& address) {
    const std::size_t scheme = address.find(u"://");
    if (scheme == std::u16string::npos)
        return {};
    const std::size_t start = scheme + 3;
    const std::size_t end = address.find_first_of(u"/?#", start);
    std::u16string host =
        address.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    std::transform(host.begin(), host.end(), host.begin(),
                   [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
    return address.substr(0, scheme) + u"://" + host;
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

// Hands each step of a download to the worker's signals, on the run's thread.
class SignallingObserver : public GalleryObserver {
public:
    SignallingObserver(GalleryWorker& worker, quint64 job) : m_worker(worker), m_job(job) {}

    void RunFolderCreated(const std::u16string& runFolder) override {
        end.runFolder = runFolder;
        m_worker.Post([&] { emit m_worker.RunFolderCreated(m_job, runFolder); });
    }
    void PictureStarted(std::int32_t index) override {
        m_worker.Post([&] { emit m_worker.PictureStarted(m_job, index); });
    }
    void PictureFetched(std::int32_t, const std::u16string&, std::span<const std::uint8_t>) override {}
    void PictureSaved(std::int32_t index, const std::u16string& path,
                      std::span<const std::uint8_t>) override {
        ++end.saved;
        m_worker.Post([&] { emit m_worker.PictureSaved(m_job, index, FileNameOf(path)); });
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
};

GalleryWorker::GalleryWorker(ClientSettings settings, QSize previewSize, std::function<TimeOfDay()> localTime)
    : m_settings(std::move(settings)),
      m_previewSize(previewSize),
      m_localTime(std::move(localTime)),
      m_pool(std::make_unique<PreviewPool>(previewSize, PreviewThreads(), kPreviewBytes)) {}

GalleryWorker::~GalleryWorker() {
    // The clients and the last cancel signal go on this thread; the window, which waits for the
    // thread to end, takes the handoff after it, so it sees them gone. The store's temporary file
    // goes with it.
    m_pool.reset();
    m_clients.clear();
    m_clientCancel.reset();
    m_previews = {};
    m_store.Clear();
    ThreadHandoff::Receive();
}

HttpClient& GalleryWorker::ClientFor(const std::shared_ptr<CancelSignal>& cancel,
                                     const std::u16string& address) {
    if (m_clientCancel != cancel) {
        // The old clients watch a signal that has been raised; they go before their signal does.
        m_clients.clear();
        m_clientCancel = cancel;
    }
    std::unique_ptr<HttpClient>& client = m_clients[HostOf(address)];
    if (!client) {
        ClientSettings settings = m_settings;
        settings.cancel = cancel.get();
        client = std::make_unique<HttpClient>(settings);
    }
    return *client;
}

void GalleryWorker::Load(quint64 job, const std::u16string& page, const std::u16string& saveFolder,
                         bool previews, const std::shared_ptr<CancelSignal>& cancel) {
    // A new page: the pictures of the last one are no longer wanted.
    m_previews = {};
    m_previewed.clear();
    m_store.Clear();
    m_store.SetSpillFolder(saveFolder);
    m_pageJob = job;
    m_page = {};
    try {
        cancel->ThrowIfRaised();
        const GalleryPageSource source = ParseGalleryPage(page);
        const FoundGallery found = LoadGallery(ClientFor(cancel, source.address), source);
        m_page = GalleryPage{found.pictures, found.options};
        Post([&] { emit PageLoaded(job, m_page); });
        if (!previews)
            return;
        m_previews.job = job;
        m_previews.cancel = cancel;
        m_previews.addresses = found.pictures;
        m_previews.addresses.insert(m_previews.addresses.end(), found.options.begin(), found.options.end());
        QueuePreviewNext();
    } catch (...) {
        const std::u16string message = CurrentFailure();
        Post([&] { emit PageFailed(job, message, cancel->Raised()); });
    }
}

void GalleryWorker::QueuePreviewNext() {
    // Through the thread's queue, so that a download asked for meanwhile comes before the next one.
    QMetaObject::invokeMethod(
        this, [this] { PreviewNext(); }, Qt::QueuedConnection);
}

void GalleryWorker::PreviewNext() {
    Previews& previews = m_previews;
    if (!previews.cancel)
        return;
    while (previews.next < previews.addresses.size() && m_store.Has(previews.addresses[previews.next]))
        ++previews.next;
    if (previews.cancel->Raised() || previews.next >= previews.addresses.size()) {
        const quint64 job = previews.job;
        m_previews = {};
        Post([&] { emit PreviewsEnded(job); });
        return;
    }
    const int item = static_cast<int>(previews.next++);
    const std::u16string address = previews.addresses[static_cast<std::size_t>(item)];
    const quint64 job = previews.job;
    try {
        ByteBuffer bytes;
        FetchPicture(job, item, address, previews.cancel, bytes);
    } catch (...) {
        const std::u16string message = CurrentFailure();
        // A stop is no failure of the picture; it is tried again by the download.
        if (!message.empty() && !m_previews.cancel->Raised())
            Post([&] { emit PreviewFailed(job, item, message); });
    }
    QueuePreviewNext();
}

void GalleryWorker::FetchPicture(quint64 pageJob, int item, const std::u16string& address,
                                 const std::shared_ptr<CancelSignal>& cancel, ByteBuffer& into) {
    if (m_store.CopyInto(address, into))
        return;
    cancel->ThrowIfRaised();
    Post([&] { emit PictureFetching(pageJob, item); });
    into.SetSize(0);
    into.SetPosition(0);
    ClientFor(cancel, address).FetchIntoBuffer(address, into);
    m_store.Put(address, into.Bytes());
    Preview(pageJob, item, address, into.Bytes());
}

void GalleryWorker::Preview(quint64 pageJob, int item, const std::u16string& address,
                            std::span<const std::uint8_t> bytes) {
    if (!m_previewed.insert(address).second)
        return;
    m_pool->Decode(bytes, QString(), [this, pageJob, item](const QImage& preview, QSize pixels) {
        Post([&] { emit PreviewReady(pageJob, item, preview, pixels); });
    });
}

void GalleryWorker::Download(quint64 job, quint64 pageJob, const std::vector<int>& items,
                             const std::u16string& saveFolder, const std::shared_ptr<CancelSignal>& cancel) {
    SignallingObserver observer(*this, job);
    try {
        // The item as far as it is ticked, planned as the command line plans a whole one.
        ItemPage ticked;
        const std::size_t gallery = m_page.pictures.size();
        std::map<std::u16string, int> itemOf;
        for (const int item : items) {
            const auto place = static_cast<std::size_t>(item);
            if (pageJob != m_pageJob || place >= gallery + m_page.options.size())
                continue;
            if (place < gallery)
                ticked.gallery.push_back(m_page.pictures[place]);
            else
                ticked.options.push_back({{}, {}, m_page.options[place - gallery]});
            itemOf.emplace(place < gallery ? m_page.pictures[place] : m_page.options[place - gallery], item);
        }
        const std::vector<PlannedPicture> plan = PlanItemPictures(ticked, ItemParts{true, true});
        GalleryRunOptions options;
        options.observer = &observer;
        options.cancel = cancel.get();
        options.fetch = [&](std::int32_t, const std::u16string& address, ByteBuffer& into) {
            FetchPicture(pageJob, itemOf[address], address, cancel, into);
        };
        cancel->ThrowIfRaised();
        const std::u16string runFolder = CreateGalleryRunFolder(saveFolder, m_localTime);
        observer.RunFolderCreated(runFolder);
        const SavedPictures saved = SaveItemPictures(ClientFor(cancel, {}), plan, runFolder, options);
        observer.end.saved = saved.saved;
        observer.end.failed = saved.failed;
    } catch (...) {
        observer.end.failure = CurrentFailure();
        observer.end.cancelled = cancel->Raised() && observer.end.failure.empty();
    }
    Post([&] { emit RunEnded(job, observer.end); });
}

void GalleryWorker::DropSpilledPictures() {
    m_store.ForgetSpilled();
}

}  // namespace fotomanta
