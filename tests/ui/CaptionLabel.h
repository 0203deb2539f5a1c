#pragma once

#include <xcb/xcb.h>

#include <optional>

#include "PrivateXServer.h"

namespace fotomanta::test {

// The window in which openbox draws the caption of `client`: in the frame around the client, the
// title bar is the window with the most parts, and the caption's label its widest mapped part
// that is more than half as high as the bar.
std::optional<xcb_window_t> CaptionLabel(PrivateXServer& server, xcb_window_t client);

// What of `label` the caption's text covers: its pixels cropped to those that differ from the
// background of their row (a title bar's background changes from row to row, not across).
PrivateXServer::Image DrawnText(const PrivateXServer::Image& label);

}  // namespace fotomanta::test
