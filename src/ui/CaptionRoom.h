#pragma once

#include <optional>

namespace fotomanta {

// A window manager's frame around a window, in pixels: the title bar lies in its top margin.
struct WindowFrame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The frame that a window manager told, where it is one with a title bar (its top margin wider
// than its sides); else `assumed`. A frame without a title bar shows no caption to make room for.
WindowFrame FrameForCaption(const std::optional<WindowFrame>& told, const WindowFrame& assumed);

// The frame assumed where the window manager tells none: a top margin of `barHeight` and a
// border of a few pixels on the other sides.
WindowFrame AssumedFrame(int barHeight);

// The outer width in which a window manager draws a caption whose text is `textWidth` wide
// whole, in `frame`: the text, the window's icon and three title buttons, each as wide as the
// title bar is high, and the frame's sides. Many window managers centre the caption over the
// whole bar, so the three buttons' room is kept on the icon's side as well.
int CaptionRoom(int textWidth, const WindowFrame& frame);

}  // namespace fotomanta
