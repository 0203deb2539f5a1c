#include "gallery/GalleryWindow.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <algorithm>

#include "gallery/GalleryModel.h"
#include "gallery/GallerySettings.h"
#include "gallery/ListedPages.h"
#include "gallery/PageBar.h"
#include "gallery/PageFileDialog.h"
#include "gallery/PageListView.h"
#include "gallery/PictureGrid.h"
#include "gallery/RunBar.h"
#include "gallery/TileBatch.h"
#include "gallery/WindowWords.h"
#include "gallery/WorkerThread.h"
#include "platform/CancelSignal.h"
#include "ui/QtText.h"

// The gallery window's pages as they come and go: given, read, shown, removed and forgotten.

namespace fotomanta {

void GalleryWindow::ShowPage(quint64 job) {
    const ListedPage* page = m_pages->Find(job);
    GalleryModel* model = page == nullptr ? m_emptyModel : page->model;
    if (model == m_model)
        return;
    m_model = model;
    m_grid->SetModel(model);
    // The page field names the page shown, so that Enter there reads it again.
    if (page != nullptr && m_phase != Phase::Downloading)
        PageField()->setText(page->page);
    // Before a download, the message tells what the page shown holds.
    if (page != nullptr && page->state == ListedPage::State::Found && m_phase == Phase::Found)
        ShowMessage(WindowWords::Found(model->GalleryCount(), model->OptionCount(), model->DescriptionCount(),
                                       false));
    Update();
}

void GalleryWindow::OpenPage(const QString& page) {
    if (m_phase == Phase::Downloading) {
        ShowMessage(tr("A download is running. Cancel it first, then open the next page."));
        return;
    }
    if (page.trimmed().isEmpty()) {
        ShowMessage(tr("Type or paste the address of an item page first."));
        return;
    }
    // One page given again (Enter in the page field) is read again in place of its row.
    std::vector<quint64> replaced;
    for (const std::unique_ptr<ListedPage>& listed : m_pages->All()) {
        if (listed->page == page.trimmed()) {
            replaced.push_back(listed->job);
            RemoveRow(listed->job);
            break;
        }
    }
    ReadPages({page}, std::move(replaced));
}

void GalleryWindow::OpenPages(const QStringList& pages) {
    if (m_phase == Phase::Downloading) {
        ShowMessage(tr("A download is running. Cancel it first, then open the next page."));
        return;
    }
    ReadPages(pages, {});
}

quint64 GalleryWindow::OpenRenderedPage(const QString& address, std::string html) {
    if (m_phase == Phase::Downloading)
        return 0;
    // The browser's page is what the user sees now: it replaces a row read before.
    std::vector<quint64> replaced;
    for (const std::unique_ptr<ListedPage>& listed : m_pages->All()) {
        if (listed->page == address) {
            replaced.push_back(listed->job);
            RemoveRow(listed->job);
            break;
        }
    }
    ReadPages({address}, std::move(replaced), std::move(html));
    return m_job;
}

void GalleryWindow::ReadPages(const QStringList& pages, std::vector<quint64> replaced, std::string html) {
    std::vector<QString> fresh;
    for (const QString& given : pages) {
        const QString text = given.trimmed();
        if (text.isEmpty())
            continue;
        // A page listed already is only selected; one that failed is read again.
        if (const ListedPage* listed = html.empty() ? m_pages->Listing(text) : nullptr) {
            m_pageList->Select(listed->job);
            continue;
        }
        if (std::find(fresh.begin(), fresh.end(), text) == fresh.end())
            fresh.push_back(text);
    }
    for (const QString& text : fresh) {
        for (const std::unique_ptr<ListedPage>& page : m_pages->All()) {
            if (page->page == text) {
                replaced.push_back(page->job);
                RemoveRow(page->job);
                break;
            }
        }
    }
    if (fresh.empty()) {
        ForgetPages(replaced);
        Settle();
        return;
    }
    const std::shared_ptr<CancelSignal> cancel = FreshCancel();
    m_runFolder.clear();
    if (m_phase == Phase::Finished)
        m_phase = Phase::Found;
    m_given.clear();
    for (const QString& text : fresh) {
        const quint64 job = ++m_job;
        const ListedPage& listed =
            m_pages->Add(job, text, OptionPicturesBox()->isChecked(), DescriptionPicturesBox()->isChecked());
        // Only a tick changes what the buttons offer; the other changes of a tile leave them.
        connect(listed.model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                    if (TicksIn(roles))
                        Update();
                });
        m_thread->Post([job, page = ToU16String(text), html = std::move(html),
                        folder = ToU16String(m_runBar->SaveFolder()), previews = m_options.previews,
                        cancel](GalleryWorker& worker) mutable {
            worker.Load(job, page, std::move(html), folder, previews, cancel);
        });
        m_given.push_back(job);
    }
    // After the pages that replace them are read: a picture that the page read again still shows
    // stays in the store.
    ForgetPages(replaced);
    // The first page given is shown; should it fail, the next one given (OnPageFailed).
    m_pageList->Select(m_given.front());
    ShowPage(m_given.front());
    ShowMessage(fresh.size() == 1 ? tr("Reading the page…") : tr("Reading %1 pages…").arg(fresh.size()));
    Settle();
}

void GalleryWindow::RemovePage(quint64 job) {
    if (m_phase == Phase::Downloading || m_pages->Find(job) == nullptr)
        return;
    TakeOffPage(job);
    emit PageRemoved(job);
}

void GalleryWindow::TakeOffPage(quint64 job) {
    RemoveRow(job);
    ForgetPages({job});
    Settle();
}

void GalleryWindow::RemoveRow(quint64 job) {
    const ListedPage* page = m_pages->Find(job);
    if (page == nullptr)
        return;
    // The changes kept for the batch may name its model: they land before it goes.
    m_batch->Apply();
    const bool shown = m_model == page->model;
    m_pages->Remove(job);
    if (shown)
        ShowPage(m_pageList->Selected());
}

void GalleryWindow::ForgetPages(const std::vector<quint64>& jobs) {
    for (const quint64 job : jobs)
        m_thread->Post([job](GalleryWorker& worker) { worker.Forget(job); });
}

void GalleryWindow::ShowNextGiven(quint64 failed) {
    // Only while the page that failed is the one shown: a row the user chose stays.
    const auto at = std::find(m_given.begin(), m_given.end(), failed);
    if (at == m_given.end() || m_pageList->Selected() != failed)
        return;
    for (auto next = at + 1; next != m_given.end(); ++next) {
        const ListedPage* page = m_pages->Find(*next);
        if (page != nullptr && page->state != ListedPage::State::Failed) {
            m_pageList->Select(*next);
            ShowPage(*next);
            return;
        }
    }
}

void GalleryWindow::OpenSavedPage() {
    const QStringList paths = PageFileDialog::Choose(this, GallerySettings::PageFolder());
    if (paths.isEmpty())
        return;
    GallerySettings::SetPageFolder(QFileInfo(paths.front()).absolutePath());
    OpenPages(paths);
}

}  // namespace fotomanta
