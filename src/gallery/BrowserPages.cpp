#include "gallery/BrowserPages.h"

#include <QDir>
#include <QLineEdit>

#include "gallery/BrowserConnection.h"
#include "gallery/GalleryModel.h"
#include "gallery/GalleryWindow.h"
#include "gallery/ListedPages.h"
#include "ui/QtText.h"

namespace fotomanta {

BrowserPages::BrowserPages(GalleryWindow* window) : QObject(window), m_window(window) {
    connect(window, &GalleryWindow::PageRead, this, &BrowserPages::OnPageRead);
    connect(window, &GalleryWindow::PageRunStarted, this, &BrowserPages::OnRunStarted);
    connect(window, &GalleryWindow::PagePictureDone, this, &BrowserPages::OnPictureDone);
    connect(window, &GalleryWindow::PageRunEnded, this, &BrowserPages::OnRunEnded);
    connect(window, &GalleryWindow::PageRunStopped, this, &BrowserPages::OnRunStopped);
    connect(window, &GalleryWindow::PageRemoved, this, &BrowserPages::OnPageRemoved);
    // Queued: the next step starts once the window has finished with the run's end.
    connect(window, &GalleryWindow::RunSettled, this, &BrowserPages::GoOn, Qt::QueuedConnection);
}

void BrowserPages::Take(BrowserConnection& from, BrowserMessage page) {
    Held held{&from, std::move(page)};
    if (m_window->Downloading())
        m_held.push_back(std::move(held));
    else
        Open(std::move(held));
}

void BrowserPages::Open(Held held) {
    const quint64 job =
        m_window->OpenRenderedPage(QString::fromStdString(held.page.url), std::move(held.page.html));
    if (job == 0) {
        m_held.push_front(std::move(held));
        return;
    }
    const Given& given = m_given[job] = Given{held.from, held.page.id, held.page.saveAtOnce, 0, 0};
    Tell(given, AcceptedMessage(given.id));
}

void BrowserPages::Tell(const Given& given, const std::string& message) const {
    if (given.from)
        given.from->Send(message);
}

void BrowserPages::OnPageRead(quint64 job, bool cancelled, const QString& words) {
    const auto found = m_given.find(job);
    if (found == m_given.end())
        return;
    const ListedPage* page = m_window->Listed(job);
    if (page == nullptr || page->state == ListedPage::State::Failed) {
        Tell(found->second, cancelled ? CancelledMessage(found->second.id)
                                      : ErrorMessage(found->second.id, ToU16String(words)));
        m_given.erase(found);
        return;
    }
    if (!found->second.saveAtOnce) {
        Tell(found->second, WaitingMessage(found->second.id, page->model->rowCount()));
        return;
    }
    if (m_window->Downloading())
        m_toSave.push_back(job);
    else
        Save(job);
}

void BrowserPages::Save(quint64 job) {
    const auto found = m_given.find(job);
    if (found == m_given.end() || m_window->SaveWholePage(job))
        return;
    Tell(found->second,
         ErrorMessage(found->second.id, m_window->SaveFolderField()->text().isEmpty()
                                            ? u"Choose a save folder in the Fotomanta gallery window first."
                                            : u"The page's pictures could not be saved."));
    m_given.erase(found);
}

void BrowserPages::OnRunStarted(quint64 job, int count) {
    const auto found = m_given.find(job);
    if (found == m_given.end())
        return;
    found->second.done = 0;
    found->second.count = count;
    Tell(found->second, ProgressMessage(found->second.id, 0, count));
}

void BrowserPages::OnPictureDone(quint64 job) {
    const auto found = m_given.find(job);
    if (found == m_given.end())
        return;
    Given& given = found->second;
    Tell(given, ProgressMessage(given.id, ++given.done, given.count));
}

void BrowserPages::OnRunEnded(quint64 job, int saved, int failed, const QString& folder) {
    const auto found = m_given.find(job);
    if (found == m_given.end())
        return;
    Tell(found->second,
         DoneMessage(found->second.id, saved, failed, ToU16String(QDir::toNativeSeparators(folder))));
    m_given.erase(found);
}

void BrowserPages::OnRunStopped(quint64 job, bool cancelled, const QString& words) {
    const auto found = m_given.find(job);
    if (found != m_given.end()) {
        Tell(found->second, cancelled ? CancelledMessage(found->second.id)
                                      : ErrorMessage(found->second.id, ToU16String(words)));
        m_given.erase(found);
    }
    // Cancel stops what the browser asked for too: the saves still waiting do not start.
    if (!cancelled)
        return;
    for (const quint64 waiting : m_toSave) {
        if (const auto given = m_given.find(waiting); given != m_given.end()) {
            Tell(given->second, CancelledMessage(given->second.id));
            m_given.erase(given);
        }
    }
    m_toSave.clear();
}

void BrowserPages::OnPageRemoved(quint64 job) {
    const auto found = m_given.find(job);
    if (found == m_given.end())
        return;
    Tell(found->second, ErrorMessage(found->second.id, u"The page was removed in the window."));
    m_given.erase(found);
}

void BrowserPages::GoOn() {
    while (!m_held.empty() && !m_window->Downloading()) {
        Held held = std::move(m_held.front());
        m_held.pop_front();
        Open(std::move(held));
    }
    while (!m_toSave.empty() && !m_window->Downloading()) {
        const quint64 job = m_toSave.front();
        m_toSave.pop_front();
        Save(job);
    }
}

}  // namespace fotomanta
