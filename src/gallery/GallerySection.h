#pragma once

#include <QString>

#include "gallery/GalleryTile.h"

namespace fotomanta {

// One section of an item's grid: the gallery, one option group, or the description; its tiles
// are the model's rows `first` to `first + count - 1`.
struct GallerySection {
    GalleryTile::Part part = GalleryTile::Part::Gallery;
    // The option group's name as the page shows it ("颜色分类"); empty for the other parts and for
    // options that the page names without a group.
    QString group;
    int first = 0;
    int count = 0;
};

}  // namespace fotomanta
