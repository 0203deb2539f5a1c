#include "extract/HtmlEntities.h"

#include <array>

#include "common/Utf.h"

namespace fotomanta {
namespace {

struct NamedReference {
    std::u16string_view name;  // with its ";"
    char16_t character;
};

// The references that turn up in addresses; the rest of HTML's list cannot occur in one.
constexpr std::array kNamedReferences{
    NamedReference{u"amp;", u'&'},    NamedReference{u"lt;", u'<'},     NamedReference{u"gt;", u'>'},
    NamedReference{u"quot;", u'"'},   NamedReference{u"apos;", u'\''},  NamedReference{u"nbsp;", 0xA0},
    NamedReference{u"sol;", u'/'},    NamedReference{u"colon;", u':'},  NamedReference{u"quest;", u'?'},
    NamedReference{u"equals;", u'='}, NamedReference{u"period;", u'.'}, NamedReference{u"lowbar;", u'_'},
};

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kBeyondUnicode = 0x110000;

// Reads the digits of a numeric reference at `pos` (behind "&#" or "&#x"); moves `pos` behind them
// and an optional ";". Nothing when no digit follows.
bool ReadNumericReference(std::u16string_view value, std::size_t& pos, bool hex, char32_t& out) {
    char32_t number = 0;
    const std::size_t start = pos;
    while (pos < value.size()) {
        const char16_t c = value[pos];
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        // Any number past Unicode's end stays there, however many digits follow.
        number = number >= kBeyondUnicode ? kBeyondUnicode
                                          : number * (hex ? 16u : 10u) + static_cast<char32_t>(digit);
        ++pos;
    }
    if (pos == start)
        return false;
    if (pos < value.size() && value[pos] == u';')
        ++pos;
    const bool noCharacter =
        number == 0 || number >= kBeyondUnicode || IsHighSurrogate(number) || IsLowSurrogate(number);
    out = noCharacter ? kReplacement : number;
    return true;
}

}  // namespace

std::u16string DecodeHtmlEntities(std::u16string_view value) {
    std::u16string out;
    out.reserve(value.size());
    std::size_t pos = 0;
    while (pos < value.size()) {
        const std::size_t amp = value.find(u'&', pos);
        if (amp == std::u16string_view::npos) {
            out.append(value.substr(pos));
            break;
        }
        out.append(value.substr(pos, amp - pos));
        pos = amp + 1;
        if (pos < value.size() && value[pos] == u'#') {
            std::size_t digits = pos + 1;
            const bool hex = digits < value.size() && (value[digits] == u'x' || value[digits] == u'X');
            if (hex)
                ++digits;
            char32_t character = 0;
            if (ReadNumericReference(value, digits, hex, character)) {
                char16_t units[2];
                out.append(units, AppendUtf16(units, character));
                pos = digits;
                continue;
            }
        } else {
            bool found = false;
            for (const NamedReference& reference : kNamedReferences) {
                if (value.substr(pos).starts_with(reference.name)) {
                    out.push_back(reference.character);
                    pos += reference.name.size();
                    found = true;
                    break;
                }
            }
            if (found)
                continue;
        }
        out.push_back(u'&');
    }
    return out;
}

}  // namespace fotomanta
