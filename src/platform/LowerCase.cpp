#include "platform/LowerCase.h"

#include <locale.h>
#include <wctype.h>

#include "common/Utf.h"

namespace fotomanta {
namespace {

// The C library's case mapping follows the locale; C.UTF-8 carries the full Unicode table and
// is built into the C library, whatever the user's own locale is.
locale_t UnicodeLocale() {
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return locale;
}

char32_t Lower(char32_t c) {
    const locale_t locale = UnicodeLocale();
    if (locale == nullptr)
        return (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c;
    return static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), locale));
}

}  // namespace

std::u16string LowerCase(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool pair = IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
        if (!pair && (IsHighSurrogate(unit) || IsLowSurrogate(unit))) {
            // A lone surrogate is no character and has no case.
            out.push_back(unit);
            continue;
        }
        const char32_t c = pair ? CodePointOfPair(unit, text[++i]) : unit;
        char16_t units[2];
        out.append(units, AppendUtf16(units, Lower(c)));
    }
    return out;
}

}  // namespace fotomanta
