#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <map>
#include <string>

#include "host/BrowserMessage.h"

namespace fotomanta {

class BrowserConnection;
class GalleryWindow;

// The pages the browser hands to the window: each becomes a row as if dropped; with saveAtOnce
// its whole item is saved in a run folder of its own once read, else it waits for the user's
// Download. Every step is told back to the connection it came on while that is open: accepted,
// waiting, progress, done, cancelled, error (also when the user removes its row). A page that
// comes during a download, and a save asked for then, wait until the download has ended.
class BrowserPages : public QObject {
    Q_OBJECT

public:
    explicit BrowserPages(GalleryWindow* window);

    // Takes one page, checked, that came on `from`.
    void Take(BrowserConnection& from, BrowserMessage page);

private:
    // A page given to the window, by its job.
    struct Given {
        QPointer<BrowserConnection> from;
        std::string id;
        bool saveAtOnce = true;
        int done = 0;
        int count = 0;
    };
    // A page that came during a download.
    struct Held {
        QPointer<BrowserConnection> from;
        BrowserMessage page;
    };

    void Open(Held held);
    void Tell(const Given& given, const std::string& message) const;
    void OnPageRead(quint64 job, bool cancelled, const QString& words);
    void OnRunStarted(quint64 job, int count);
    void OnPictureDone(quint64 job);
    void OnRunEnded(quint64 job, int saved, int failed, const QString& folder);
    void OnRunStopped(quint64 job, bool cancelled, const QString& words);
    // The user removed the row: the page ends, told as an error.
    void OnPageRemoved(quint64 job);
    // After a download: the pages held are opened, then the next save waiting starts.
    void GoOn();
    void Save(quint64 job);

    GalleryWindow* m_window;
    std::map<quint64, Given> m_given;
    std::deque<Held> m_held;
    std::deque<quint64> m_toSave;
};

}  // namespace fotomanta
