#include "run/PictureKind.h"

#include <algorithm>
#include <array>

namespace fotomanta {
namespace {

// Text is judged by its first bytes: a picture format gives itself away at once.
constexpr std::size_t kSniffLength = 1024;
// A longer "extension" is a name's tail, not a file type.
constexpr std::size_t kLongestExtension = 5;

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view signature, std::size_t at = 0) {
    return bytes.size() >= at + signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::u16string_view SignatureExtension(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, "\xFF\xD8\xFF"))
        return u".jpg";
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n"))
        return u".png";
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a"))
        return u".gif";
    if (StartsWith(bytes, "RIFF") && StartsWith(bytes, "WEBP", 8))
        return u".webp";
    return {};
}

bool IsAsciiAlnum(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// ".jpeg" of "https://host/a/b.JPEG?x=1#y"; empty when the last segment has none.
std::u16string AddressExtension(std::u16string_view address) {
    address = address.substr(0, address.find_first_of(u"?#"));
    if (const std::size_t scheme = address.find(u"://"); scheme != std::u16string_view::npos)
        address.remove_prefix(scheme + 3);
    const std::size_t slash = address.rfind(u'/');
    if (slash == std::u16string_view::npos)
        return {};
    const std::u16string_view segment = address.substr(slash + 1);
    const std::size_t dot = segment.rfind(u'.');
    if (dot == std::u16string_view::npos || !IsPictureExtension(segment.substr(dot)))
        return {};
    std::u16string text;
    std::transform(segment.begin() + static_cast<std::ptrdiff_t>(dot), segment.end(),
                   std::back_inserter(text), AsciiLower);
    return text;
}

bool IsBlank(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// No control byte but blanks: what a login, error or text page begins with, in any ASCII-based
// charset; every picture format has control bytes in its first kilobyte.
bool LooksLikeText(std::span<const std::uint8_t> head) {
    return std::all_of(head.begin(), head.end(),
                       [](std::uint8_t c) { return IsBlank(c) || c == 0x1B || (c >= 0x20 && c != 0x7F); });
}

}  // namespace

bool IsPictureExtension(std::u16string_view extension) {
    return extension.size() >= 2 && extension.size() <= kLongestExtension + 1 && extension.front() == u'.' &&
           std::all_of(extension.begin() + 1, extension.end(), IsAsciiAlnum);
}

std::u16string PictureExtension(std::span<const std::uint8_t> bytes, std::u16string_view address) {
    if (const std::u16string_view known = SignatureExtension(bytes); !known.empty())
        return std::u16string(known);
    std::u16string extension = AddressExtension(address);
    return extension.empty() ? u".jpg" : extension;
}

std::u16string_view NotAPictureReason(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return u"an empty body";
    if (!SignatureExtension(bytes).empty())
        return {};
    std::span<const std::uint8_t> head = bytes.first(std::min(bytes.size(), kSniffLength));
    if (StartsWith(head, "\xEF\xBB\xBF"))
        head = head.subspan(3);
    if (!LooksLikeText(head))
        return {};
    const auto first = std::find_if_not(head.begin(), head.end(), IsBlank);
    return first != head.end() && *first == '<' ? u"a web page" : u"text";
}

bool IsMp4Video(std::span<const std::uint8_t> bytes) {
    return StartsWith(bytes, "ftyp", 4);
}

}  // namespace fotomanta
