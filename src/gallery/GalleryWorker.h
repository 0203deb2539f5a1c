#pragma once

#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "extract/ItemPage.h"
#include "platform/LocalTime.h"
#include "run/ItemRun.h"
#include "run/PictureStore.h"
#include "web/ClientSettings.h"

namespace fotomanta {

class CancelSignal;
class HttpClient;
class PreviewPool;

// One page of a download: the job that read it, the page as given, and its pictures ticked: their
// places in the item's plan (the tiles' rows) and their planned pictures, in the plan's order.
struct DownloadPage {
    quint64 job = 0;
    std::u16string page;
    std::vector<int> items;
    std::vector<PlannedPicture> pictures;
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

// The gallery run on a thread of its own: reads pages, fetches their pictures for the previews,
// saves pictures, and reports every step by a signal, which reaches the window queued. It lives
// on its thread; its jobs are started there (QMetaObject::invokeMethod), each with the cancel
// signal that stops it. Once a page is read its pictures are fetched one after another, each
// job of the thread's queue taking one, so a download asked for meanwhile starts after the
// picture in hand; the bytes are kept in one picture store that the download reads, so no picture
// is fetched twice. One HTTP client a host serves the jobs of one cancel signal, so the pictures
// go on the connection, and with the cookies, of their host. What crosses between the threads is
// plain C++ text, copied whole: no implicitly shared Qt data is held by both. Previews are
// decoded beside the run, on the threads of a small pool.
class GalleryWorker : public QObject {
    Q_OBJECT

public:
    // The window holds at most 64 MiB of pictures in memory besides the one in hand: the store
    // 48 MiB, the rest going to its temporary file; the decoders' copies of pictures that the store
    // could not keep (neither memory nor a temporary file took them) the other 16 MiB.
    static constexpr std::size_t kStoreMemory = std::size_t{48} << 20;
    static constexpr std::size_t kPreviewCopyBytes = std::size_t{16} << 20;

    // `settings` are the client's (its cancel signal is each job's own); previews are scaled to
    // at most `previewSize`; `localTime` names the run folders; the store holds `storeMemory`
    // bytes in memory.
    GalleryWorker(ClientSettings settings, QSize previewSize, std::function<TimeOfDay()> localTime,
                  std::size_t storeMemory = kStoreMemory);
    ~GalleryWorker() override;

    // Reads `page` (an address or a saved page's path; with `html`, the address that markup was
    // read from) as the whole item, then, with `previews`, fetches its pictures for the previews;
    // pictures beyond the store's memory go to a temporary file in `saveFolder`. `job` names the
    // page in the signals of both.
    void Load(quint64 job, const std::u16string& page, std::string html, const std::u16string& saveFolder,
              bool previews, const std::shared_ptr<CancelSignal>& cancel);
    // Saves the ticked pictures of `pages` in a new run folder inside `saveFolder`, in the
    // command line's layout: one page's at the top of the run folder, several pages' in a folder
    // per item. The bytes fetched already come from the store; only the rest are fetched. A ticked
    // video is fetched after the pictures straight into its file, never into the store.
    void Download(quint64 job, const std::vector<DownloadPage>& pages, const std::u16string& saveFolder,
                  const std::shared_ptr<CancelSignal>& cancel);
    // Forgets the page read as `job`: its previews still to fetch, its item, and the pictures of
    // the store that no other page read shows.
    void Forget(quint64 job);
    // Forgets the pictures kept in the store's temporary file, and the file with them (Cancel).
    void DropSpilledPictures();

    // The store, for the tests that look at what it holds; read it on the run's thread only.
    const PictureStore& Store() const { return m_store; }

signals:
    // The item the page holds, and its plan: every picture, in the order and with the numbers
    // that the tiles show.
    void PageLoaded(quint64 job, const fotomanta::LoadedItem& item,
                    const std::vector<fotomanta::PlannedPicture>& plan);
    // The page could not be had: the run's message; `cancelled` when the user stopped it.
    void PageFailed(quint64 job, const std::u16string& message, bool cancelled);
    // Picture `item` of page `job` is being fetched, for its preview or its download.
    void PictureFetching(quint64 job, int item);
    // The scaled picture `item` of page `job` (null when its bytes are no picture Qt can show),
    // and its own size in pixels.
    void PreviewReady(quint64 job, int item, const QImage& preview, QSize pixels);
    // Picture `item` of page `job` could not be fetched for its preview: the run's `message`.
    void PreviewFailed(quint64 job, int item, const std::u16string& message);
    // The pictures of page `job` have all been fetched, or the fetching was stopped.
    void PreviewsEnded(quint64 job);
    // The run folder exists.
    void RunFolderCreated(quint64 job, const std::u16string& runFolder);
    // The pictures of page `page` are being saved.
    void ItemStarted(quint64 job, quint64 page);
    // The pictures of page `page` are saved: `saved` of them, `failed` not.
    void ItemEnded(quint64 job, quint64 page, int saved, int failed);
    // Picture `item` of page `page` is being saved.
    void PictureStarted(quint64 job, quint64 page, int item);
    // Picture `item` of page `page` is saved as `fileName` (its path in the item's folder:
    // "颜色分类/红色.jpg").
    void PictureSaved(quint64 job, quint64 page, int item, const std::u16string& fileName);
    // Picture `item` of page `page` failed with the run's `message`; the run goes on.
    void PictureFailed(quint64 job, quint64 page, int item, const std::u16string& message);
    // The download has ended, however it ended.
    void RunEnded(quint64 job, const fotomanta::GalleryRunEnd& end);

private:
    friend class SignallingObserver;

    // The pictures of the page being previewed, and the next one to fetch.
    struct Previews {
        quint64 job = 0;
        std::shared_ptr<CancelSignal> cancel;
        std::vector<std::u16string> addresses;
        std::size_t next = 0;
    };

    // The client for `address`'s host under `cancel`; a new cancel signal starts new clients.
    HttpClient& ClientFor(const std::shared_ptr<CancelSignal>& cancel, const std::u16string& address);
    // Fetches the next picture of the previews and queues the one after it.
    void PreviewNext();
    void QueuePreviewNext();
    // The bytes of `address` from the store, else fetched (and kept); either way previewed as
    // `item` of page `pageJob`.
    void FetchPicture(quint64 pageJob, int item, const std::u16string& address,
                      const std::shared_ptr<CancelSignal>& cancel, ByteBuffer& into);
    // Decodes the preview of `item` of page `pageJob`, once for each tile: from the store's bytes
    // when it keeps the picture, else from `bytes`.
    void Preview(quint64 pageJob, int item, const std::u16string& address,
                 std::span<const std::uint8_t> bytes);
    // Emits a signal to the window's thread.
    template <class Emit>
    void Post(Emit&& emitSignal);

    ClientSettings m_settings;
    QSize m_previewSize;
    std::function<TimeOfDay()> m_localTime;
    // The clients of the latest cancel signal, by host; they live and die on this thread.
    std::shared_ptr<CancelSignal> m_clientCancel;
    std::map<std::u16string, std::unique_ptr<HttpClient>> m_clients;
    PictureStore m_store;
    // The tiles, by page and place, whose previews are decoded or on their way.
    std::set<std::pair<quint64, int>> m_previewed;
    // The pages whose pictures are still to fetch for their previews, the first being fetched.
    std::deque<Previews> m_previews;
    // An item read and its plan.
    struct ReadItem {
        ItemPage page;
        std::vector<PlannedPicture> plan;
    };
    // The items read, by the job that read them.
    std::map<quint64, ReadItem> m_pages;
    std::unique_ptr<PreviewPool> m_pool;
};

}  // namespace fotomanta

Q_DECLARE_METATYPE(std::u16string)
Q_DECLARE_METATYPE(fotomanta::LoadedItem)
Q_DECLARE_METATYPE(std::vector<fotomanta::PlannedPicture>)
Q_DECLARE_METATYPE(fotomanta::GalleryRunEnd)
