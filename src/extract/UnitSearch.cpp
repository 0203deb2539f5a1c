#include "extract/UnitSearch.h"

#include <bit>
#include <cstring>

namespace fotomanta {
namespace {

// The byte of a code unit that holds its low eight bits.
constexpr std::size_t kLowByte = std::endian::native == std::endian::little ? 0 : 1;

std::size_t AnchorOf(std::u16string_view word) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] >= u'A' && word[i] <= u'Z')
            return i;
    }
    return 0;
}

}  // namespace

std::size_t FindUnit(std::u16string_view text, char16_t c, std::size_t from) {
    if (from >= text.size())
        return std::u16string_view::npos;
    if (c >= 0x80) {
        const std::size_t at = text.substr(from).find(c);
        return at == std::u16string_view::npos ? at : from + at;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t end = text.size() * 2;
    std::size_t pos = from * 2 + kLowByte;
    while (pos < end) {
        const void* hit = std::memchr(bytes + pos, c, end - pos);
        if (hit == nullptr)
            return std::u16string_view::npos;
        const auto byte = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - bytes);
        // The byte may be the other half of a unit, or the low half of a unit such as U+4E49.
        if (byte % 2 == kLowByte && text[byte / 2] == c)
            return byte / 2;
        pos = byte + 1;
    }
    return std::u16string_view::npos;
}

std::size_t FindWord(std::u16string_view text, std::u16string_view word, std::size_t from) {
    const std::size_t anchor = AnchorOf(word);
    for (std::size_t at = FindUnit(text, word[anchor], from + anchor); at != std::u16string_view::npos;
         at = FindUnit(text, word[anchor], at + 1)) {
        const std::size_t start = at - anchor;
        if (text.size() - start >= word.size() && text.substr(start, word.size()) == word)
            return start;
    }
    return std::u16string_view::npos;
}

}  // namespace fotomanta
