#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace fotomanta {

// Turns bytes in one Windows code page into UTF-16, the way MultiByteToWideChar does on Windows;
// here each code page is served by an iconv converter.
class CodePageDecoder {
public:
    // Prepares the converter for `codePage`; Available() tells whether this system supplies it.
    explicit CodePageDecoder(unsigned codePage);
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    // Whether this system can decode the code page.
    bool Available() const;
    // Decodes every byte from the first; each byte of an invalid or incomplete sequence becomes
    // U+FFFD (UTF-8: each maximal ill-formed subsequence). A byte-order mark stays as it is.
    std::u16string Decode(std::span<const std::uint8_t> bytes) const;

private:
    struct Converter;
    unsigned m_codePage;
    std::unique_ptr<Converter> m_converter;
};

}  // namespace fotomanta
