#include "CaptionLabel.h"

#include <algorithm>
#include <map>

namespace fotomanta::test {
namespace {

// The window that holds `client` and is held by the root: the window manager's frame.
xcb_window_t FrameOf(PrivateXServer& server, xcb_window_t client) {
    xcb_window_t window = client;
    for (xcb_window_t parent = server.Parent(window); parent != XCB_WINDOW_NONE && parent != server.Root();
         parent = server.Parent(window))
        window = parent;
    return window;
}

// The colour that most pixels of row `y` have.
std::uint32_t Background(const PrivateXServer::Image& image, int y) {
    std::map<std::uint32_t, int> counts;
    for (int x = 0; x < image.width; ++x)
        ++counts[image.pixels[static_cast<std::size_t>(y * image.width + x)]];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

}  // namespace

std::optional<xcb_window_t> CaptionLabel(PrivateXServer& server, xcb_window_t client) {
    const xcb_window_t frame = FrameOf(server, client);
    if (frame == client)
        return std::nullopt;
    std::optional<xcb_window_t> title;
    std::size_t mostParts = 0;
    for (const xcb_window_t part : server.Children(frame)) {
        const std::size_t parts = server.Children(part).size();
        if (parts > mostParts && part != client) {
            mostParts = parts;
            title = part;
        }
    }
    if (!title)
        return std::nullopt;
    // The grips along the edge of a resizable window's bar are wide too, but thin.
    const int barHeight = server.WindowGeometry(*title).height;
    std::optional<xcb_window_t> label;
    int widest = 0;
    for (const xcb_window_t part : server.Children(*title)) {
        const PrivateXServer::Geometry geometry = server.WindowGeometry(part);
        if (geometry.width > widest && 2 * geometry.height > barHeight && server.Viewable(part)) {
            widest = geometry.width;
            label = part;
        }
    }
    return label;
}

PrivateXServer::Image DrawnText(const PrivateXServer::Image& label) {
    int left = label.width, right = -1, top = label.height, bottom = -1;
    for (int y = 0; y < label.height; ++y) {
        const std::uint32_t background = Background(label, y);
        for (int x = 0; x < label.width; ++x) {
            if (label.pixels[static_cast<std::size_t>(y * label.width + x)] == background)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    PrivateXServer::Image drawn;
    if (right < left)
        return drawn;
    drawn.width = right - left + 1;
    drawn.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y) {
        const auto row = label.pixels.begin() + y * label.width;
        drawn.pixels.insert(drawn.pixels.end(), row + left, row + right + 1);
    }
    return drawn;
}

}  // namespace fotomanta::test
