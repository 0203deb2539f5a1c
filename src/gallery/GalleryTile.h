#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

#include "run/ItemRun.h"

namespace fotomanta {

// One picture of the grid and what has become of it.
struct GalleryTile {
    enum class State {
        // Found on the page; nothing fetched yet.
        Found,
        // Fetched and kept for the download; `preview` and `pixels` show it.
        Fetched,
        // Part of the running download, not yet fetched.
        Waiting,
        // Being fetched.
        Fetching,
        // Saved; `fileName` names what was written.
        Saved,
        // Failed; `failure` says why in words, `details` in the run's own words.
        Failed,
        // The download was stopped before this picture was saved.
        Stopped,
    };
    // The part of the item the picture belongs to.
    using Part = PicturePart;

    // The picture as the item's plan has it: its address, part, group, name and number, and the
    // file a download of the whole item gives it.
    PlannedPicture planned;
    bool ticked = true;
    State state = State::Found;
    QString fileName;
    QPixmap preview;
    // The picture's own size, once it is known.
    QSize pixels;
    QString failure;
    QString details;
};

}  // namespace fotomanta
