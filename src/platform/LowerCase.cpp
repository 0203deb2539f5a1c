#include "platform/LowerCase.h"

#include <locale.h>
#include <wctype.h>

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

void Append(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

}  // namespace

std::u16string LowerCase(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
        if (!pair) {
            // A lone surrogate is no character and has no case.
            const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
            out.push_back(surrogate ? unit : static_cast<char16_t>(Lower(unit)));
            continue;
        }
        const char32_t c = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
        Append(out, Lower(c));
        ++i;
    }
    return out;
}

}  // namespace fotomanta
