#pragma once

#include <QPixmap>
#include <QString>

namespace fotomanta {

// One picture of the grid and what has become of it.
struct GalleryTile {
    enum class State {
        // Found on the page; nothing fetched yet.
        Found,
        // Part of the running download, not yet fetched.
        Waiting,
        // Being fetched.
        Fetching,
        // Saved; `fileName` and `preview` hold what was written.
        Saved,
        // Failed; `failure` says why in words, `details` in the run's own words.
        Failed,
        // The download was stopped before this picture was saved.
        Stopped,
    };

    QString address;
    QString host;
    // One of the item's option pictures rather than of its gallery.
    bool option = false;
    bool ticked = true;
    State state = State::Found;
    QString fileName;
    QPixmap preview;
    QString failure;
    QString details;
};

}  // namespace fotomanta
