#include "ui/CaptionRoom.h"

namespace fotomanta {
namespace {

// Window managers draw a border of one to a few pixels around a dialog.
constexpr int kAssumedBorder = 4;
// The close, maximize and minimize buttons stand on one side of the caption; the icon, and room
// for a centred caption, on the other.
constexpr int kButtonsBesideCaption = 3;

}  // namespace

WindowFrame FrameForCaption(const std::optional<WindowFrame>& told, const WindowFrame& assumed) {
    if (told && told->top > told->left && told->top > told->right)
        return *told;
    return assumed;
}

WindowFrame AssumedFrame(int barHeight) {
    return {kAssumedBorder, barHeight, kAssumedBorder, kAssumedBorder};
}

int CaptionRoom(int textWidth, const WindowFrame& frame) {
    // The top margin holds the bar and the border above it: it stands for the bar's height.
    return textWidth + 2 * kButtonsBesideCaption * frame.top + frame.left + frame.right;
}

}  // namespace fotomanta
