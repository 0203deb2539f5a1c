#include "run/ItemReadAhead.h"

#include <set>
#include <string>
#include <vector>

#include "web/HttpClient.h"

namespace fotomanta {

ItemReadAhead::ItemReadAhead(HttpClient& http) : m_http(http) {}

ItemReadAhead::~ItemReadAhead() {
    m_stop.Raise();
    Finish();
}

void ItemReadAhead::Finish() {
    if (m_thread.joinable())
        m_thread.join();
}

void ItemReadAhead::Start(std::size_t index, const GalleryPageSource& source, ItemParts parts,
                          std::function<bool(const ItemPage&)> fetched) {
    Finish();
    if (!m_companion)
        m_companion = std::make_unique<HttpClient>(m_http, &m_stop);
    // The cookies of the pictures before go with the page, as they would were it read after them.
    m_companion->TakeCookies(m_http);
    m_index = index;
    m_loaded.reset();
    m_failure = nullptr;
    m_thread = std::thread([this, source, parts, fetched = std::move(fetched)] {
        try {
            // Its pictures go out while the last ones of the page before arrive: those the page
            // names while its description is fetched, then the description's. Each is asked for
            // once: one whose answer ahead failed is fetched again in its turn only.
            std::set<std::u16string> asked;
            const auto askAhead = [&](const ItemPage& page) {
                if (fetched && !fetched(page))
                    return;
                std::vector<std::u16string> addresses = AddressesOf(PlanItemPictures(page, parts));
                std::erase_if(addresses,
                              [&](const std::u16string& address) { return asked.count(address) != 0; });
                asked.insert(addresses.begin(), addresses.end());
                m_http.FetchAhead(addresses, *m_companion);
            };
            m_loaded = LoadItem(*m_companion, source, parts, askAhead);
            askAhead(m_loaded->page);
        } catch (...) {
            m_failure = std::current_exception();
        }
    });
}

LoadedItem ItemReadAhead::Take() {
    Finish();
    m_index.reset();
    m_http.TakeCookies(*m_companion);
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    LoadedItem loaded = std::move(*m_loaded);
    m_loaded.reset();
    return loaded;
}

}  // namespace fotomanta
