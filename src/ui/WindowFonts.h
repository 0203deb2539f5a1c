#pragma once

#include <QFont>

namespace fotomanta {

// The window's own font: "MS Sans Serif" at a character height of 11 pixels where the machine has
// it, else a sans-serif font of that height that shows the Chinese captions.
QFont WindowFont();
// The labels' font: the same family at 13 pixels.
QFont LabelFont();

}  // namespace fotomanta
