/*
 * Decodes the character references first, so that white space written as a reference joins the
 * runs that the loop then collapses.
 */
#include "extract/PlainText.h"

#include "extract/GalleryText.h"
#include "extract/HtmlEntities.h"

namespace fotomanta {

std::u16string PlainText(std::u16string_view markupText) {
    const std::u16string decoded = DecodeHtmlEntities(markupText);
    std::u16string text;
    text.reserve(decoded.size());
    bool space = false;
    for (const char16_t c : decoded) {
        if (IsHtmlSpace(c) || IsUnicodeSpace(c) || IsControl(c)) {
            space = true;
            continue;
        }
        // A run is written only once a character follows it, so " a  b " gives "a b".
        if (space && !text.empty())
            text.push_back(u' ');
        space = false;
        text.push_back(c);
    }
    return text;
}

}  // namespace fotomanta
