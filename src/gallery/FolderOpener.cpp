#include "gallery/FolderOpener.h"

#include "platform/OpenFolder.h"
#include "ui/QtText.h"

namespace fotomanta {

FolderOpener::Opener FolderOpener::s_opener;

bool FolderOpener::Open(const QString& folder) {
    if (s_opener)
        return s_opener(folder);
    // xdg-open, started detached on the folder itself, as the command line opens one.
    return OpenFolder(nullptr, ToU16String(folder));
}

void FolderOpener::SetOpener(Opener opener) {
    s_opener = std::move(opener);
}

}  // namespace fotomanta
