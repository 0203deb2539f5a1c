#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <span>

#include "run/SpilledPicture.h"

namespace fotomanta {

// A picture's preview, at most `box` in size with its own proportions, decoded straight at that
// size where the format allows (JPEG decodes at 1/8 to 8/8 scale) and never kept at full size.
// A null image when the bytes are no picture Qt can read. `pixels`, when given, receives the
// picture's own size as it is shown (turned as its orientation says); invalid for no picture.
QImage PreviewImage(std::span<const std::uint8_t> bytes, QSize box, QSize* pixels = nullptr);

// The same preview read from the picture's file, in the reader's own small pieces.
QImage PreviewImage(const QString& path, QSize box, QSize* pixels = nullptr);

// The same preview read in place from the store's temporary file, in the reader's own small pieces.
QImage PreviewImage(const SpilledPicture& picture, QSize box, QSize* pixels = nullptr);

}  // namespace fotomanta
