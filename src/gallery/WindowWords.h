#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "gallery/GalleryWorker.h"

namespace fotomanta {

struct ItemPage;

// What the window's message says when a page has been read and when a download ends.
class WindowWords {
    Q_DECLARE_TR_FUNCTIONS(WindowWords)

public:
    // The pictures found on `item`, and what to do with them; with `descriptionFailed`, that the
    // description's pictures could not be had; where the page names a video, that it is a tile too.
    static QString Found(const ItemPage& item, bool descriptionFailed);
    // The same of an item of `gallery` pictures, `options` of its options and `description` of
    // its description.
    static QString Found(qsizetype gallery, qsizetype options, qsizetype description, bool descriptionFailed);
    // How the download `end` ended: of `total` pictures, into `folder` (native separators; empty
    // when no run folder was made); `failures` are the failed tiles' details.
    struct RunEnd {
        QString words;
        QString details;
    };
    static RunEnd Ended(const GalleryRunEnd& end, int total, const QString& folder,
                        const QStringList& failures);
    // The first sentence of `words`, for a row of the list ("failed: …").
    static QString FirstSentence(const QString& words);
};

}  // namespace fotomanta
