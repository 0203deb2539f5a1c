// The gallery window's answers to its run thread's reports: a page read or failed, a preview
// come, a picture saved, a download ended. Each report carries plain values through the one
// hand-off (ThreadHandoff) and names its page by the job that read it.
#include <QDir>

#include "gallery/GalleryModel.h"
#include "gallery/GalleryWindow.h"
#include "gallery/ListedPages.h"
#include "gallery/PageListView.h"
#include "gallery/PlainWords.h"
#include "gallery/ThreadHandoff.h"
#include "gallery/TileBatch.h"
#include "gallery/WindowWords.h"
#include "platform/CancelSignal.h"
#include "ui/QtText.h"

namespace fotomanta {

// Turns a listed row into a found page: key and title first, then the planned pictures go into its
// model. When another row already holds the same item, this row is taken off and the older one
// selected instead.
void GalleryWindow::OnPageLoaded(quint64 job, const LoadedItem& loaded,
                                 const std::vector<PlannedPicture>& plan) {
    ThreadHandoff::Receive();
    ListedPage* page = m_pages->Find(job);
    // The row may have been removed while the report was queued. Such a report is dropped whole,
    // without PageSettled.
    if (page == nullptr)
        return;
    Guarded([&] {
        const ItemPage& item = loaded.page;
        // A page that gives no item name is keyed by its own address or path, so it can still be
        // compared with the other rows.
        const QString key = item.item.empty() ? page->page : ToQString(item.item);
        if (const ListedPage* other = m_pages->OtherWithItem(key, page)) {
            // The same item twice is one row: the one listed first stays.
            const quint64 kept = other->job;
            const QString title = other->title;
            // From here on `page` belongs to a removed row and must not be used. The run is told
            // to forget the item too, and PageRead carries the reason with `cancelled` false.
            TakeOffPage(job);
            m_pageList->Select(kept);
            const QString words = tr("That item is in the list already: %1.").arg(title);
            ShowMessage(words);
            emit PageRead(job, false, words);
            return;
        }
        page->key = key;
        if (!item.title.empty())
            page->title = ToQString(item.title);
        page->state = ListedPage::State::Found;
        // Stays set until OnPreviewsEnded or OnPageFailed clears it.
        page->previewing = m_options.previews;
        page->model->SetPlan(plan, item);
        m_pages->ShowRow(*page);
        // A description that could not be read does not fail the page: the row is still Found, and
        // the failure goes into the details.
        ShowMessage(WindowWords::Found(item, !loaded.descriptionFailure.empty()),
                    ToQString(loaded.descriptionFailure));
        Settle();
        emit PageRead(job, false, {});
    });
    // The return for a repeated item leaves only the lambda, so PageSettled is emitted for that
    // case as well.
    emit PageSettled();
}

void GalleryWindow::OnPageFailed(quint64 job, const std::u16string& failure, bool cancelled) {
    ThreadHandoff::Receive();
    ListedPage* page = m_pages->Find(job);
    if (page == nullptr)
        return;
    Guarded([&] {
        const QString message = ToQString(failure);
        page->state = ListedPage::State::Failed;
        page->previewing = false;
        // Only a cancel without a message counts as a stop. With `cancelled` true and a message
        // present, the page is reported as failed and PageRead gets `cancelled` false.
        const bool stopped = cancelled && message.isEmpty();
        const QString words = stopped ? tr("Stopped; the page was not read.")
                                      : PlainWords::For(PlainWords::Subject::Page, message);
        page->failure = stopped ? tr("stopped") : WindowWords::FirstSentence(words);
        ShowMessage(words, stopped ? QString() : message);
        m_pages->ShowRow(*page);
        // Moves on only if the failed page is still selected. With jobs 4, 5 and 6 given together
        // and 5 failed earlier, a failure of 4 shows 6.
        ShowNextGiven(job);
        Settle();
        emit PageRead(job, stopped, words);
    });
    emit PageSettled();
}

void GalleryWindow::OnPictureFetching(quint64 job, int item) {
    ThreadHandoff::Receive();
    // The queued change holds a bare model pointer. That works because RemoveRow applies the batch
    // before it removes a row.
    if (GalleryModel* model = ModelOf(job))
        m_batch->Later([model, item] { model->SetPreviewFetching(item); });
}

void GalleryWindow::OnPreviewReady(quint64 job, int item, const QImage& preview, QSize pixels) {
    ThreadHandoff::Receive();
    GalleryModel* model = ModelOf(job);
    if (model == nullptr)
        return;
    Guarded([&] {
        // The change may run after this handler has returned, so it keeps its own QImage; the copy
        // shares the pixels instead of duplicating them.
        m_batch->Later([model, item, preview, pixels] { model->SetPreview(item, preview, pixels); });
        PreviewIn(job);
    });
}

// Counts successes and failures alike, so call it once per report and after the tile's change is
// queued. With 12 rows, the twelfth report applies the batch, its own change included.
void GalleryWindow::PreviewIn(quint64 job) {
    ListedPage* page = m_pages->Find(job);
    // The last preview of a page is shown at once, not a frame later.
    if (page != nullptr && ++page->previewsIn >= page->model->rowCount())
        m_batch->Apply();
}

void GalleryWindow::OnPreviewFailed(quint64 job, int item, const std::u16string& failure) {
    ThreadHandoff::Receive();
    GalleryModel* model = ModelOf(job);
    if (model == nullptr)
        return;
    Guarded([&] {
        m_batch->Later([model, item, message = ToQString(failure)] {
            model->SetFailed(item, PlainWords::For(PlainWords::Subject::Picture, message), message);
        });
        PreviewIn(job);
    });
}

void GalleryWindow::OnPreviewsEnded(quint64 job) {
    ThreadHandoff::Receive();
    ListedPage* page = m_pages->Find(job);
    if (page == nullptr)
        return;
    Guarded([&] {
        // Changes still waiting must land before the loop below, or a late "fetching" mark would
        // be put back on a tile just reset.
        m_batch->Apply();
        page->previewing = false;
        // A tile whose fetching was stopped waits for the download.
        for (int item = 0; item < page->model->rowCount(); ++item)
            page->model->SetNotFetched(item);
        // With several pages being fetched, the message waits until the last of them has ended,
        // and it never replaces the words of a running download.
        if (m_phase != Phase::Downloading && !Previewing() && m_cancelSignal && m_cancelSignal->Raised())
            ShowMessage(tr("Stopped fetching the pictures. Download fetches those still missing."));
        Update();
    });
    emit PreviewsSettled();
}

void GalleryWindow::OnRunFolderCreated(quint64 job, const std::u16string& runFolder) {
    ThreadHandoff::Receive();
    // Page reads draw their numbers from m_job too, so a report of download 7 no longer matches
    // once a page has been opened as 8.
    if (job == m_job)
        m_runFolder = ToQString(runFolder);
}

void GalleryWindow::OnItemStarted(quint64 job, quint64 page) {
    ThreadHandoff::Receive();
    ListedPage* listed = DownloadPageOf(job, page);
    if (listed == nullptr)
        return;
    Guarded([&] {
        listed->state = ListedPage::State::Saving;
        m_pages->ShowRow(*listed);
    });
}

void GalleryWindow::OnItemEnded(quint64 job, quint64 page, int saved, int failed) {
    ThreadHandoff::Receive();
    ListedPage* listed = DownloadPageOf(job, page);
    if (listed == nullptr)
        return;
    Guarded([&] {
        // Saved means the run got through the page, even when `failed` is above zero. OnRunEnded
        // therefore does not count it among the stopped pages.
        listed->state = ListedPage::State::Saved;
        listed->saved = saved;
        listed->failed = failed;
        m_pages->ShowRow(*listed);
        // Passes on the folder that OnRunFolderCreated stored, so that report has to come before
        // this one.
        emit PageRunEnded(page, saved, failed, m_runFolder);
    });
}

ListedPage* GalleryWindow::DownloadPageOf(quint64 job, quint64 page) const {
    return job == m_job ? m_pages->Find(page) : nullptr;
}

GalleryModel* GalleryWindow::DownloadModelOf(quint64 job, quint64 page) const {
    return job == m_job ? ModelOf(page) : nullptr;
}

void GalleryWindow::OnPictureStarted(quint64 job, quint64 page, int item) {
    ThreadHandoff::Receive();
    GalleryModel* model = DownloadModelOf(job, page);
    if (model == nullptr)
        return;
    m_batch->Later([model, item] { model->SetFetching(item); });
}

void GalleryWindow::OnPictureSaved(quint64 job, quint64 page, int item, const std::u16string& fileName) {
    ThreadHandoff::Receive();
    GalleryModel* model = DownloadModelOf(job, page);
    if (model == nullptr)
        return;
    Guarded([&] {
        // The count moves at once, while the tile's change waits in the batch.
        ++m_done;
        m_batch->Later([model, item, name = ToQString(fileName)] { model->SetSaved(item, name); });
        emit PagePictureDone(page);
    });
}

void GalleryWindow::OnPictureFailed(quint64 job, quint64 page, int item, const std::u16string& failure) {
    ThreadHandoff::Receive();
    GalleryModel* model = DownloadModelOf(job, page);
    if (model == nullptr)
        return;
    Guarded([&] {
        // A failed picture is done as well: 8 saved and 2 failed make 10.
        ++m_done;
        m_batch->Later([model, item, message = ToQString(failure)] {
            model->SetFailed(item, PlainWords::For(PlainWords::Subject::Picture, message), message);
        });
        emit PagePictureDone(page);
    });
}

void GalleryWindow::OnRunEnded(quint64 job, const GalleryRunEnd& end) {
    ThreadHandoff::Receive();
    if (job != m_job)
        return;
    Guarded([&] {
        // The loop below reads tile states, so a failure still waiting in the batch would be
        // missing from the details.
        m_batch->Apply();
        if (!end.runFolder.empty())
            m_runFolder = ToQString(end.runFolder);
        QStringList failures;
        // Gathered now and reported last, because the signal needs the closing words, which depend
        // on the failures of all pages.
        std::vector<quint64> stopped;
        for (const quint64 run : m_runPages) {
            ListedPage* page = m_pages->Find(run);
            if (page == nullptr)
                continue;
            page->model->EndRun();
            // A page the run did not reach, or left halfway, is as it was found.
            if (page->state == ListedPage::State::Saving || page->state == ListedPage::State::Found) {
                page->state = ListedPage::State::Found;
                m_pages->ShowRow(*page);
                stopped.push_back(run);
            }
            for (int row = 0; row < page->model->rowCount(); ++row) {
                const GalleryTile& tile = page->model->Tile(row);
                if (tile.state == GalleryTile::State::Failed)
                    failures.push_back(ToQString(tile.planned.address) + QStringLiteral(": ") + tile.details);
            }
        }
        // Set before the signals below, so a slot that answers them finds Downloading() false and
        // may open or remove pages.
        m_phase = Phase::Finished;
        const WindowWords::RunEnd words =
            WindowWords::Ended(end, m_total, QDir::toNativeSeparators(m_runFolder), failures);
        ShowMessage(words.words, words.details);
        Update();
        for (const quint64 run : stopped)
            emit PageRunStopped(run, end.cancelled, words.words);
    });
    emit RunSettled();
}

}  // namespace fotomanta
