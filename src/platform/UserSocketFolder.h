#pragma once

#include <string>

namespace fotomanta {

// The folder of this user's local sockets: $XDG_RUNTIME_DIR/fotomanta, else /tmp/fotomanta-<uid>.
// Creates it with mode 0700 when missing and takes a folder of this user's back to 0700. Raises
// Error in words when it is a link, not a folder, or another user's.
std::u16string UserSocketFolder();

// The gallery window's socket, where the browser's pages come in: "gallery" in UserSocketFolder().
std::u16string GallerySocketPath();

// The lock file that the one host starting a gallery window holds until the window listens:
// "gallery.lock" in UserSocketFolder().
std::u16string GalleryStartLockPath();

}  // namespace fotomanta
