#pragma once

#include <cstdint>
#include <string>

namespace fotomanta {

// What the terminal's status line shows during the pictures.
struct PictureProgress {
    std::int32_t saved = 0;   // pictures saved so far
    std::int32_t count = 0;   // pictures the page lists
    std::uint64_t bytes = 0;  // picture bytes received so far
    double seconds = 0;       // time since the first picture was asked for
};

// "1.5 MB": a byte count for people, in steps of 1000.
std::string ByteCountText(std::uint64_t bytes);

// The status line for a terminal `columns` wide: "[####    ] 3/12 pictures  1.5 MB  420 kB/s",
// losing the rate, then the bytes, then the bar where they do not fit. Never more than
// columns - 1 characters, so the cursor never reaches the last column and the line never wraps.
std::string PictureProgressLine(const PictureProgress& progress, int columns);

// `text` cut to columns - 1 characters (the texts are ASCII).
std::string FitToColumns(std::string text, int columns);

}  // namespace fotomanta
