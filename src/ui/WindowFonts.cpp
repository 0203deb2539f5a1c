#include "ui/WindowFonts.h"

#include <QStringList>

namespace fotomanta {
namespace {

constexpr int kWindowFontPixels = 11;
constexpr int kLabelFontPixels = 13;

QFont SansSerifAt(int pixels) {
    QFont font;
    // Qt takes each character from the first family in the list that has it, so the Chinese
    // captions come from a CJK font even where "MS Sans Serif" is present but has no such glyphs.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    return font;
}

}  // namespace

QFont WindowFont() {
    return SansSerifAt(kWindowFontPixels);
}

QFont LabelFont() {
    return SansSerifAt(kLabelFontPixels);
}

}  // namespace fotomanta
