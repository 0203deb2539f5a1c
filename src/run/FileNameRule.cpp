#include "run/FileNameRule.h"

#include <array>
#include <vector>

#include "common/Utf.h"

namespace fotomanta {
namespace {

// Two hundred UTF-8 bytes leave room for " (99)" and ".jpeg" under the 255 bytes that Linux file
// systems take for one name: 80 emoji would need 320.
constexpr std::size_t kLongestNameBytes = 200;

constexpr char32_t kReplacement = u'_';
constexpr char32_t kZeroWidthJoiner = 0x200D;

// Windows refuses these as names, whatever extension follows them; COM and LPT take the
// superscript digits too.
constexpr std::array<std::u16string_view, 32> kDeviceNames = {
    u"CON",       u"PRN",       u"AUX",       u"NUL",  u"CONIN$", u"CONOUT$",   u"COM0",      u"COM1",
    u"COM2",      u"COM3",      u"COM4",      u"COM5", u"COM6",   u"COM7",      u"COM8",      u"COM9",
    u"COM\u00B9", u"COM\u00B2", u"COM\u00B3", u"LPT0", u"LPT1",   u"LPT2",      u"LPT3",      u"LPT4",
    u"LPT5",      u"LPT6",      u"LPT7",      u"LPT8", u"LPT9",   u"LPT\u00B9", u"LPT\u00B2", u"LPT\u00B3"};

bool IsRefused(char32_t c) {
    switch (c) {
        case u'/':
        case u'\\':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            return true;
        default:
            // C0 and C1 controls and DEL; an unpaired surrogate is no character at all.
            return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xD800 && c <= 0xDFFF);
    }
}

bool IsTrimmed(char32_t c) {
    return c == u' ' || c == u'.';
}

// The code points of `text`; an unpaired surrogate stays as its code unit.
std::vector<char32_t> CodePoints(std::u16string_view text) {
    std::vector<char32_t> points;
    points.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            points.push_back(CodePointOfPair(text[i], text[i + 1]));
            ++i;
        } else {
            points.push_back(text[i]);
        }
    }
    return points;
}

std::size_t Utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

void TrimEnd(std::vector<char32_t>& points) {
    while (!points.empty() && (IsTrimmed(points.back()) || points.back() == kZeroWidthJoiner))
        points.pop_back();
}

char32_t AsciiUpper(char32_t c) {
    return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c;
}

// Whether `points[0, length)` is a device's name, in any case.
bool IsDeviceName(const std::vector<char32_t>& points, std::size_t length) {
    for (const std::u16string_view device : kDeviceNames) {
        if (device.size() != length)
            continue;
        bool same = true;
        for (std::size_t i = 0; i < length && same; ++i)
            same = AsciiUpper(points[i]) == device[i];
        if (same)
            return true;
    }
    return false;
}

// Where a device's name would end in `points`: before the first dot and the spaces ahead of it,
// which Windows drops ("NUL .txt" is NUL as well).
std::size_t DeviceNameEnd(const std::vector<char32_t>& points) {
    std::size_t end = 0;
    while (end < points.size() && points[end] != u'.')
        ++end;
    while (end > 0 && points[end - 1] == u' ')
        --end;
    return end;
}

}  // namespace

std::u16string NameByRule(std::u16string_view name, std::u16string_view fallback) {
    std::vector<char32_t> points = CodePoints(name);
    for (char32_t& c : points) {
        if (IsRefused(c))
            c = kReplacement;
    }
    // A leading - would make the name an option to the commands that are given it.
    std::size_t first = 0;
    while (first < points.size() && (IsTrimmed(points[first]) || points[first] == u'-'))
        ++first;
    points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(first));

    std::size_t kept = 0;
    std::size_t bytes = 0;
    while (kept < points.size() && kept < kLongestName &&
           bytes + Utf8Length(points[kept]) <= kLongestNameBytes)
        bytes += Utf8Length(points[kept++]);
    points.resize(kept);
    TrimEnd(points);
    if (points.empty())
        return std::u16string(fallback);

    // "CON", "con.txt", "Nul.red" and "NUL .txt" all name the device on Windows.
    if (const std::size_t end = DeviceNameEnd(points); IsDeviceName(points, end))
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(end), kReplacement);

    std::u16string result;
    result.reserve(points.size() + 1);
    for (const char32_t c : points) {
        char16_t units[2];
        result.append(units, AppendUtf16(units, c));
    }
    return result;
}

}  // namespace fotomanta
