#pragma once

#include <QCoreApplication>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

#include "gallery/GalleryWorker.h"

class QObject;

namespace fotomanta {

class GalleryModel;
class PageListView;

// One page given to the window: a row of the Pages list and the tiles of its item.
struct ListedPage {
    enum class State { Reading, Found, Failed, Saving, Saved };
    // The job that read the page, which its signals carry.
    quint64 job = 0;
    // The page as given: an address or a saved page's path.
    QString page;
    // The item's title once read; the page until then.
    QString title;
    // The item's id, else the page: an item is listed once, as the command line saves it once.
    QString key;
    State state = State::Reading;
    bool previewing = false;
    // How many of its previews (or their failures) have come.
    int previewsIn = 0;
    // Why the page could not be read, in words.
    QString failure;
    // What the last download made of its pictures.
    int saved = 0;
    int failed = 0;
    GalleryModel* model = nullptr;
};

// The pages of the window and their rows in the Pages list: what each row says, which page an
// item or a job is, and what of them a download takes. Lives on the window's thread only.
class ListedPages {
    Q_DECLARE_TR_FUNCTIONS(ListedPages)

public:
    // Rows go into `view`; the pages' models are children of `modelParent`, with tiles of at
    // most `previewSize`.
    ListedPages(PageListView* view, QSize previewSize, QObject* modelParent);
    ~ListedPages();

    ListedPages(const ListedPages&) = delete;
    ListedPages& operator=(const ListedPages&) = delete;

    // The page read as `job`; null when it is not listed.
    ListedPage* Find(quint64 job) const;
    // The page listed for `page` that has not failed, else for an address whose id= names the
    // item of a listed page (the command line's rule: not even fetched again); null for none.
    ListedPage* Listing(const QString& page) const;
    // Another page than `besides` that holds the item `key` and has not failed; null for none.
    ListedPage* OtherWithItem(const QString& key, const ListedPage* besides) const;
    // Every page, in the list's order.
    const std::vector<std::unique_ptr<ListedPage>>& All() const { return m_pages; }

    // Lists `page` as read by `job`, its row selected; its tiles show the parts given.
    ListedPage& Add(quint64 job, const QString& page, bool showOptions, bool showDescription);
    // Takes the page of `job` off the list; its model goes once the events at hand are done.
    void Remove(quint64 job);
    // Puts the state of `page` in words on its row: "reading", "5 pictures", "saving", "saved:
    // 5 pictures", "failed: reason".
    void ShowRow(const ListedPage& page);
    // Shows or hides the option and the description pictures of every page.
    void SetShown(bool options, bool description);

    // True when a page is in `state`.
    bool Any(ListedPage::State state) const;
    // True while the pictures of a page are fetched for their previews.
    bool Previewing() const;
    // The pictures ticked over every page that was read.
    int Ticked() const;
    // The ticked pictures of every page that was read, as the download takes them.
    std::vector<DownloadPage> ForDownload() const;

private:
    PageListView* m_view;
    QSize m_previewSize;
    QObject* m_modelParent;
    std::vector<std::unique_ptr<ListedPage>> m_pages;
};

}  // namespace fotomanta
