#pragma once

#include <QString>
#include <functional>

namespace fotomanta {

// Opens a folder in the desktop's file manager; tests put a recorder of their own in its place.
class FolderOpener {
public:
    using Opener = std::function<bool(const QString& folder)>;

    // Starts the file manager on `folder`; false when none could be started.
    static bool Open(const QString& folder);
    // Replaces the file manager for the next calls; an empty opener puts it back.
    static void SetOpener(Opener opener);

private:
    static Opener s_opener;
};

}  // namespace fotomanta
