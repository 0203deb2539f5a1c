#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fotomanta::fuzz {

// The fuzzer's bytes as text, split at the first LF into a head and the rest.
struct SplitInput {
    std::string_view head;
    std::string_view rest;
};

inline SplitInput SplitAtFirstLine(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const auto end = all.find('\n');
    if (end == std::string_view::npos)
        return {all, {}};
    return {all.substr(0, end), all.substr(end + 1)};
}

// Bytes read as UTF-16LE code units, so that any code unit, unpaired surrogates included, can occur.
inline std::u16string AsUtf16(std::string_view bytes) {
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return text;
}

// Page text from the fuzzer's bytes: each byte is one code unit, except that 0xFE takes the two
// bytes after it as one code unit (high byte first), so that any UTF-16 code unit can occur.
inline std::u16string PageText(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0xFE && i + 2 < bytes.size()) {
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                                 static_cast<unsigned char>(bytes[i + 2])));
            i += 2;
        } else {
            text.push_back(byte);
        }
    }
    return text;
}

}  // namespace fotomanta::fuzz
