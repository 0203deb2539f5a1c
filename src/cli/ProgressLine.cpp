#include "cli/ProgressLine.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace fotomanta {
namespace {

// A bar narrower than this says nothing the count does not.
constexpr int kNarrowestBar = 5;
// On a wide terminal a longer bar is no easier to read.
constexpr int kWidestBar = 50;

std::string Bar(const PictureProgress& progress, int inner) {
    const int filled =
        progress.count > 0
            ? static_cast<int>(static_cast<std::int64_t>(inner) * progress.saved / progress.count)
            : 0;
    // Appended piece by piece: GCC 12 warns falsely of overlapping copies in a chain of "+".
    std::string bar;
    bar.reserve(static_cast<std::size_t>(inner) + 2);
    bar += '[';
    bar.append(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(inner - filled), ' ');
    bar += ']';
    return bar;
}

}  // namespace

std::string ByteCountText(std::uint64_t bytes) {
    if (bytes < 1000)
        return std::to_string(bytes) + " B";
    const char* units[] = {"kB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000;
    std::size_t unit = 0;
    while (value >= 999.5 && unit + 1 < std::size(units)) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, value < 99.95 ? "%.1f %s" : "%.0f %s", value, units[unit]);
    return text;
}

std::string PictureProgressLine(const PictureProgress& progress, int columns) {
    const int room = std::max(columns - 1, 0);
    std::vector<std::string> parts{std::to_string(progress.saved) + "/" + std::to_string(progress.count) +
                                   " pictures"};
    if (progress.bytes > 0) {
        parts.push_back(ByteCountText(progress.bytes));
        if (progress.seconds > 0)
            parts.push_back(ByteCountText(static_cast<std::uint64_t>(static_cast<double>(progress.bytes) /
                                                                     progress.seconds)) +
                            "/s");
    }
    // Drop from the end until a bar of some width fits beside the rest.
    for (; !parts.empty(); parts.pop_back()) {
        std::string tail;
        for (const std::string& part : parts)
            tail += (tail.empty() ? " " : "  ") + part;
        const int inner = room - static_cast<int>(tail.size()) - 2;
        if (inner >= kNarrowestBar)
            return Bar(progress, std::min(inner, kWidestBar)) + tail;
        if (parts.size() == 1)
            return FitToColumns(parts.front(), columns);
    }
    return {};
}

std::string FitToColumns(std::string text, int columns) {
    const auto room = static_cast<std::size_t>(std::max(columns - 1, 0));
    if (text.size() > room)
        text.resize(room);
    return text;
}

}  // namespace fotomanta
