#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/CancelSignal.h"
#include "run/GalleryRun.h"
#include "run/ItemRun.h"

namespace fotomanta {

class HttpClient;

// Reads the next page of a list, with its description, on a thread of its own while the pictures
// of the page before arrive, so that the list pays no round trip for it. It reads through a
// companion of the run's client, which shares its TLS sessions and takes its cookies before each
// page; the run's client takes the companion's cookies back with the page. One page at a time.
class ItemReadAhead {
public:
    // `http` must be a client of the gallery mode and outlive this.
    explicit ItemReadAhead(HttpClient& http);
    // Stops a page still being read (its waits end at once) and waits for its thread.
    ~ItemReadAhead();
    ItemReadAhead(const ItemReadAhead&) = delete;
    ItemReadAhead& operator=(const ItemReadAhead&) = delete;

    // Begins to read `source`, page `index` of the list, as LoadItem reads it, and asks for its
    // pictures ahead unless `fetched` (called on the reading thread) says they will not be fetched,
    // as those of an item taken already; a page read ahead before must have been taken.
    void Start(std::size_t index, const GalleryPageSource& source, ItemParts parts,
               std::function<bool(const ItemPage&)> fetched = {});
    // True when page `index` is the one being read ahead, or read and not yet taken.
    bool Holds(std::size_t index) const { return m_index && *m_index == index; }
    // Waits for the page and gives it, or raises what LoadItem raised for it.
    LoadedItem Take();

private:
    void Finish();

    HttpClient& m_http;
    CancelSignal m_stop;  // the companion's, raised when this goes
    std::unique_ptr<HttpClient> m_companion;
    std::optional<std::size_t> m_index;
    std::thread m_thread;
    std::optional<LoadedItem> m_loaded;
    std::exception_ptr m_failure;
};

}  // namespace fotomanta
