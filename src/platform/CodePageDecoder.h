#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace fotomanta {

// Decodes text in one code page, named by its Windows number (936 for GBK, 1252 for Western
// European, 65001 for UTF-8, ...), into UTF-16; an iconv converter serves each code page.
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
