#pragma once

#include <QIcon>

namespace fotomanta {

// The gallery window's icon, a variant of the program's, in every size it is drawn at.
QIcon GalleryIcon();

}  // namespace fotomanta
