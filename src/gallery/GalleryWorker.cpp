#include "gallery/GalleryWorker.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>

#include "common/Cancelled.h"
#include "common/Error.h"
#include "gallery/PreviewPool.h"
#include "gallery/ThreadHandoff.h"
#include "platform/CancelSignal.h"
#include "run/GalleryRun.h"
#include "run/ItemListRun.h"
#include "run/ItemRun.h"
#include "run/RunFolder.h"
#include "ui/FailureDisplay.h"
#include "web/Address.h"
#include "web/AsciiText.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

// The message of the failure being handled, for the window to put in words; empty for a stop.
std::u16string CurrentFailure() {
    return FailureMessage(std::current_exception()).value_or(std::u16string());
}

// `path` inside `folder`: "颜色分类/红色.jpg" of ".../主图10-00-00/颜色分类/红色.jpg".
std::u16string PathInside(const std::u16string& folder, const std::u16string& path) {
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
        path[folder.size()] == u'/')
        return path.substr(folder.size() + 1);
    const std::size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The key of an address's client: its scheme, host and port, in lower case; empty for a path.
std::u16string ClientKeyOf(const std::u16string& address) {
    const Address parts = ParseAddress(address);
    if (parts.scheme.empty())
        return {};
    return AsciiLowerCase(parts.scheme + u"://" + parts.host + u":" + parts.port);
}

// The plan of the window's tiles: the plan of the whole item with its video, the video's tile
// following the gallery's pictures.
std::vector<PlannedPicture> TilePlan(const ItemPage& page) {
    std::vector<PlannedPicture> plan = PlanItemPictures(page, ItemParts{true, true, true});
    if (!page.video.empty())
        plan.insert(plan.begin() + static_cast<std::ptrdiff_t>(page.gallery.size()), PlannedVideo(page));
    return plan;
}

// The picture a tile previews: its own, or the video's cover (empty when the page names none).
const std::u16string& PreviewAddress(const PlannedPicture& picture, const ItemPage& page) {
    return picture.part == PicturePart::Video ? page.videoCover : picture.address;
}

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

// Hands each step of a download to the worker's signals, on the run's thread, naming each
// picture by its page and its place in the page's item.
class SignallingObserver : public GalleryObserver {
public:
    SignallingObserver(GalleryWorker& worker, quint64 job) : m_worker(worker), m_job(job) {}

    // The page whose pictures come next, and their places in its item by their places in the plan.
    void Begin(quint64 page, const std::u16string& folder, const std::vector<int>* items) {
        m_page = page;
        m_folder = folder;
        m_items = items;
    }

    void RunFolderCreated(const std::u16string& runFolder) override {
        end.runFolder = runFolder;
        m_worker.Post([&] { emit m_worker.RunFolderCreated(m_job, runFolder); });
    }
    void PictureStarted(std::int32_t index) override {
        m_worker.Post([&] { emit m_worker.PictureStarted(m_job, m_page, Item(index)); });
    }
    void PictureFetched(std::int32_t, const std::u16string&, std::span<const std::uint8_t>) override {}
    void PictureSaved(std::int32_t index, const std::u16string& path,
                      std::span<const std::uint8_t>) override {
        ++end.saved;
        const std::u16string name = PathInside(m_folder, path);
        m_worker.Post([&] { emit m_worker.PictureSaved(m_job, m_page, Item(index), name); });
    }
    void PictureFailed(std::int32_t index, const std::u16string& message) override {
        ++end.failed;
        m_worker.Post([&] { emit m_worker.PictureFailed(m_job, m_page, Item(index), message); });
    }

    // What the run did so far, for the end however it comes.
    GalleryRunEnd end;

private:
    int Item(std::int32_t index) const { return (*m_items)[static_cast<std::size_t>(index)]; }

    GalleryWorker& m_worker;
    quint64 m_job;
    quint64 m_page = 0;
    std::u16string m_folder;
    const std::vector<int>* m_items = nullptr;
};

namespace {

// Saves the video at `address` into `folder` as the observer's picture 0, counting it in `saved`;
// a video that fails is told, and the download goes on.
void SaveVideo(HttpClient& http, const std::u16string& address, const std::u16string& folder,
               const CancelSignal& cancel, GalleryObserver& observer, SavedPictures& saved) {
    cancel.ThrowIfRaised();
    observer.PictureStarted(0);
    // Only the video's own failure is caught: a cancel ends the run, and the file with it.
    try {
        SaveItemVideo(http, address, folder);
    } catch (const Error& error) {
        ++saved.failed;
        observer.PictureFailed(0, error.Message());
        return;
    }
    ++saved.saved;
    observer.PictureSaved(0, PathInFolder(folder, std::u16string(kVideoFileName)), {});
}

}  // namespace

GalleryWorker::GalleryWorker(ClientSettings settings, QSize previewSize, std::function<TimeOfDay()> localTime,
                             std::size_t storeMemory)
    : m_settings(std::move(settings)),
      m_previewSize(previewSize),
      m_localTime(std::move(localTime)),
      m_store(storeMemory),
      m_pool(std::make_unique<PreviewPool>(previewSize, PreviewThreads(), kPreviewCopyBytes)) {}

GalleryWorker::~GalleryWorker() {
    // The clients and the last cancel signal go on this thread; the window, which waits for the
    // thread to end, takes the handoff after it, so it sees them gone. The store's temporary file
    // goes with it.
    m_pool.reset();
    m_clients.clear();
    m_clientCancel.reset();
    m_previews.clear();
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
    std::unique_ptr<HttpClient>& client = m_clients[ClientKeyOf(address)];
    if (!client) {
        ClientSettings settings = m_settings;
        settings.cancel = cancel.get();
        client = std::make_unique<HttpClient>(settings);
    }
    return *client;
}

void GalleryWorker::Load(quint64 job, const std::u16string& page, std::string html,
                         const std::u16string& saveFolder, bool previews,
                         const std::shared_ptr<CancelSignal>& cancel) {
    m_store.SetSpillFolder(saveFolder);
    try {
        cancel->ThrowIfRaised();
        const GalleryPageSource source =
            html.empty() ? ParseGalleryPage(page)
                         : GalleryPageSource{GalleryPageSource::Kind::GivenPage, page, {}, std::move(html)};
        LoadedItem loaded = LoadItem(ClientFor(cancel, source.address), source, ItemParts{true, true});
        ReadItem& read = m_pages[job];
        read.page = loaded.page;
        read.plan = TilePlan(read.page);
        Post([&] { emit PageLoaded(job, loaded, read.plan); });
        if (!previews)
            return;
        std::vector<std::u16string> addresses;
        addresses.reserve(read.plan.size());
        for (const PlannedPicture& picture : read.plan)
            addresses.push_back(PreviewAddress(picture, read.page));
        m_previews.push_back({job, cancel, std::move(addresses), 0});
        if (m_previews.size() == 1)
            QueuePreviewNext();
    } catch (...) {
        const std::u16string message = CurrentFailure();
        Post([&] { emit PageFailed(job, message, cancel->Raised()); });
    }
}

void GalleryWorker::Forget(quint64 job) {
    // The page being fetched ends with its picture in hand; a later one goes at once.
    for (auto at = m_previews.begin(); at != m_previews.end(); ++at) {
        if (at->job == job) {
            at->addresses.clear();
            break;
        }
    }
    std::erase_if(m_previewed, [job](const std::pair<quint64, int>& tile) { return tile.first == job; });
    const auto found = m_pages.find(job);
    if (found == m_pages.end())
        return;
    const ReadItem forgotten = std::move(found->second);
    m_pages.erase(found);
    // A picture that another page shows too (a shop's size chart) stays for that page.
    std::set<std::u16string> shown;
    for (const auto& [other, read] : m_pages) {
        for (const PlannedPicture& picture : read.plan)
            shown.insert(PreviewAddress(picture, read.page));
    }
    for (const PlannedPicture& picture : forgotten.plan) {
        const std::u16string& address = PreviewAddress(picture, forgotten.page);
        if (!address.empty() && !shown.contains(address))
            m_store.Forget(address);
    }
}

void GalleryWorker::QueuePreviewNext() {
    // Through the thread's queue, so that a download asked for meanwhile comes before the next one.
    QMetaObject::invokeMethod(
        this, [this] { PreviewNext(); }, Qt::QueuedConnection);
}

void GalleryWorker::PreviewNext() {
    if (m_previews.empty())
        return;
    Previews& previews = m_previews.front();
    const quint64 job = previews.job;
    // A picture the store keeps already (the page read again, another item's) is previewed from
    // there, without a fetch; a video without a cover has nothing to preview.
    while (previews.next < previews.addresses.size()) {
        const std::u16string& address = previews.addresses[previews.next];
        if (!address.empty() && !m_store.Has(address))
            break;
        if (!address.empty())
            Preview(job, static_cast<int>(previews.next), address, {});
        ++previews.next;
    }
    if (previews.cancel->Raised() || previews.next >= previews.addresses.size()) {
        m_previews.pop_front();
        Post([&] { emit PreviewsEnded(job); });
        if (!m_previews.empty())
            QueuePreviewNext();
        return;
    }
    const int item = static_cast<int>(previews.next++);
    const std::u16string address = previews.addresses[static_cast<std::size_t>(item)];
    const std::shared_ptr<CancelSignal> cancel = previews.cancel;
    try {
        ByteBuffer bytes;
        FetchPicture(job, item, address, cancel, bytes);
    } catch (...) {
        const std::u16string message = CurrentFailure();
        // A stop is no failure of the picture; it is tried again by the download.
        if (!message.empty() && !cancel->Raised())
            Post([&] { emit PreviewFailed(job, item, message); });
    }
    QueuePreviewNext();
}

void GalleryWorker::FetchPicture(quint64 pageJob, int item, const std::u16string& address,
                                 const std::shared_ptr<CancelSignal>& cancel, ByteBuffer& into) {
    if (m_store.CopyInto(address, into)) {
        Preview(pageJob, item, address, {});
        return;
    }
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
    if (!m_previewed.emplace(pageJob, item).second)
        return;
    PreviewPool::Done done = [this, pageJob, item](const QImage& preview, QSize pixels) {
        Post([&] { emit PreviewReady(pageJob, item, preview, pixels); });
    };
    // A picture the store keeps is decoded from its bytes there, in memory or in place in its
    // temporary file; only one the store could not keep is copied for the decoders.
    if (std::shared_ptr<const std::vector<std::uint8_t>> held = m_store.Held(address))
        m_pool->Decode(std::move(held), std::move(done));
    else if (std::optional<SpilledPicture> spilled = m_store.Spilled(address))
        m_pool->Decode(std::move(*spilled), std::move(done));
    else
        m_pool->Decode(bytes, std::move(done));
}

void GalleryWorker::Download(quint64 job, const std::vector<DownloadPage>& pages,
                             const std::u16string& saveFolder, const std::shared_ptr<CancelSignal>& cancel) {
    SignallingObserver observer(*this, job);
    try {
        cancel->ThrowIfRaised();
        const bool list = pages.size() > 1;
        ItemListRun listRun(saveFolder, m_localTime);
        std::int32_t number = 0;
        for (const DownloadPage& page : pages) {
            ++number;
            const auto found = m_pages.find(page.job);
            if (found == m_pages.end())
                continue;
            const ItemPage& whole = found->second.page;
            // The ticked part of the item's plan, planned as an item of only those pictures: each
            // part, and each group, numbered 1, 2, … in the order of the plan. The video, when
            // ticked, is saved after them, as the command line saves it.
            const std::vector<PlannedPicture> plan = PlanChosenPictures(page.pictures);
            std::vector<int> items;
            std::optional<int> videoItem;
            for (std::size_t i = 0; i < page.pictures.size() && i < page.items.size(); ++i) {
                if (page.pictures[i].part == PicturePart::Video)
                    videoItem = page.items[i];
                else
                    items.push_back(page.items[i]);
            }
            if (plan.size() != items.size())
                throw Error(u"the pictures ticked could not be planned");
            std::u16string folder;
            if (list) {
                folder = listRun.CreateItemFolder(whole, page.page, number);
                if (observer.end.runFolder.empty())
                    observer.RunFolderCreated(listRun.RunFolder());
            } else {
                folder = CreateGalleryRunFolder(saveFolder, m_localTime);
                observer.RunFolderCreated(folder);
            }
            observer.Begin(page.job, folder, &items);
            Post([&] { emit ItemStarted(job, page.job); });
            GalleryRunOptions run;
            run.observer = &observer;
            run.cancel = cancel.get();
            run.fetch = [&](std::int32_t index, const std::u16string& address, ByteBuffer& into) {
                FetchPicture(page.job, items[static_cast<std::size_t>(index)], address, cancel, into);
            };
            SavedPictures saved = SaveItemPictures(ClientFor(cancel, {}), plan, folder, run);
            if (videoItem) {
                const std::vector<int> videoItems{*videoItem};
                observer.Begin(page.job, folder, &videoItems);
                SaveVideo(ClientFor(cancel, whole.video), whole.video, folder, *cancel, observer, saved);
            }
            Post([&] { emit ItemEnded(job, page.job, saved.saved, saved.failed); });
        }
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
