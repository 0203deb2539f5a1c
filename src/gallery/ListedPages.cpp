/*
 * Keeps the pages the user listed, one entry per job, and mirrors each in a row of the list view.
 * Add creates an entry with its own picture model and row, Remove takes all of them away, and
 * ShowRow turns the entry's current state into the row's text. The lookups and sums scan the
 * entries in the order they were added, and ForDownload gathers the ticked pictures into what
 * GalleryWorker::Download takes.
 */
#include "gallery/ListedPages.h"

#include <algorithm>

#include "gallery/GalleryModel.h"
#include "gallery/PageListView.h"
#include "run/ItemRun.h"
#include "ui/QtText.h"

namespace fotomanta {
namespace {

// Whether a page's pictures were read, so that they may be ticked and saved.
bool Read(const ListedPage& page) {
    // A page being saved still counts, so its ticks stay in the totals during a download; one
    // being read or failed does not.
    return page.state == ListedPage::State::Found || page.state == ListedPage::State::Saved ||
           page.state == ListedPage::State::Saving;
}

}  // namespace

ListedPages::ListedPages(PageListView* view, QSize previewSize, QObject* modelParent)
    : m_view(view), m_previewSize(previewSize), m_modelParent(modelParent) {}

ListedPages::~ListedPages() = default;

ListedPage* ListedPages::Find(quint64 job) const {
    for (const std::unique_ptr<ListedPage>& page : m_pages) {
        if (page->job == job)
            return page.get();
    }
    return nullptr;
}

// Matches the same text or the same item id, so two different addresses of one item meet. An empty
// id matches nothing, and failed entries are skipped, so a failed page does not block another try.
ListedPage* ListedPages::Listing(const QString& page) const {
    const QString id = ToQString(ItemIdOfAddress(ToU16String(page)));
    for (const std::unique_ptr<ListedPage>& listed : m_pages) {
        if (listed->state == ListedPage::State::Failed)
            continue;
        if (listed->page == page || (!id.isEmpty() && listed->key == id))
            return listed.get();
    }
    return nullptr;
}

// `besides` is compared by pointer, so that an entry already in the list does not find itself.
ListedPage* ListedPages::OtherWithItem(const QString& key, const ListedPage* besides) const {
    for (const std::unique_ptr<ListedPage>& page : m_pages) {
        if (page.get() != besides && page->key == key && page->state != ListedPage::State::Failed)
            return page.get();
    }
    return nullptr;
}

// The page's text stands in as title and key from the start. The view needs its row before ShowRow
// fills it. The returned reference outlives later additions, since the list holds pointers, but
// not Remove of this job.
ListedPage& ListedPages::Add(quint64 job, const QString& page, bool showOptions, bool showDescription) {
    auto listed = std::make_unique<ListedPage>();
    listed->job = job;
    listed->page = page;
    listed->title = page;
    listed->key = page;
    listed->model = new GalleryModel(m_previewSize, m_modelParent);
    listed->model->SetShowOptions(showOptions);
    listed->model->SetShowDescription(showDescription);
    m_pages.push_back(std::move(listed));
    m_view->Add(job, page);
    ShowRow(*m_pages.back());
    return *m_pages.back();
}

void ListedPages::Remove(quint64 job) {
    const auto at = std::find_if(m_pages.begin(), m_pages.end(),
                                 [job](const std::unique_ptr<ListedPage>& page) { return page->job == job; });
    if (at == m_pages.end())
        return;
    (*at)->model->deleteLater();
    // Pointers from Find to this entry dangle from here on; its model lives until the event loop
    // handles the deferred deletion.
    m_pages.erase(at);
    m_view->Remove(job);
}

void ListedPages::ShowRow(const ListedPage& page) {
    QString state;
    switch (page.state) {
        case ListedPage::State::Reading:
            //: A page's state in the list of pages.
            state = tr("reading");
            break;
        // The count is taken now, so the row needs showing again when the model's rows change.
        case ListedPage::State::Found:
            //: A page's state in the list of pages: how many pictures its item has.
            state = tr("%1 pictures").arg(page.model->rowCount());
            break;
        case ListedPage::State::Saving:
            //: A page's state in the list of pages.
            state = tr("saving");
            break;
        case ListedPage::State::Saved:
            //: A page's state in the list of pages: how many of its pictures were saved.
            state = page.failed == 0 ? tr("saved: %1 pictures").arg(page.saved)
                                     : tr("saved: %1 pictures, %2 failed").arg(page.saved).arg(page.failed);
            break;
        case ListedPage::State::Failed:
            //: A page's state in the list of pages: why it could not be read.
            state = tr("failed: %1").arg(page.failure);
            break;
    }
    m_view->SetRow(page.job, page.title, state);
}

void ListedPages::SetShown(bool options, bool description) {
    for (const std::unique_ptr<ListedPage>& page : m_pages) {
        page->model->SetShowOptions(options);
        page->model->SetShowDescription(description);
    }
}

bool ListedPages::Any(ListedPage::State state) const {
    return std::any_of(m_pages.begin(), m_pages.end(),
                       [state](const std::unique_ptr<ListedPage>& page) { return page->state == state; });
}

bool ListedPages::Previewing() const {
    return std::any_of(m_pages.begin(), m_pages.end(),
                       [](const std::unique_ptr<ListedPage>& page) { return page->previewing; });
}

int ListedPages::Ticked() const {
    int ticked = 0;
    for (const std::unique_ptr<ListedPage>& page : m_pages) {
        if (Read(*page))
            ticked += page->model->TickedCount();
    }
    return ticked;
}

std::vector<DownloadPage> ListedPages::ForDownload() const {
    std::vector<DownloadPage> pages;
    for (const std::unique_ptr<ListedPage>& page : m_pages) {
        if (!Read(*page))
            continue;
        // Pages without ticks are left out, which also decides the folder layout: with three pages
        // listed and one ticked, Download gets one page and saves straight into the run folder.
        // Rows and planned pictures must stay in step, because Download pairs them by index.
        std::vector<int> rows = page->model->TickedRows();
        if (!rows.empty())
            pages.push_back({page->job, ToU16String(page->page), rows, page->model->PlannedOf(rows)});
    }
    return pages;
}

}  // namespace fotomanta
