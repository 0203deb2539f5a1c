#include "extract/Utf8Text.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fotomanta {
namespace {

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Converts the code point that begins at in[i] (a pair counts as one) and moves i past it.
char* AppendCodePoint(const char16_t* in, std::size_t& i, std::size_t n, char* out) {
    char32_t c = in[i++];
    if (c < 0x80) {
        *out = static_cast<char>(c);
        return out + 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return out + 2;
    }
    if (IsHighSurrogate(c) && i < n && IsLowSurrogate(in[i])) {
        c = 0x10000 + ((c - 0xD800) << 10) + (char32_t{in[i++]} - 0xDC00);
        out[0] = static_cast<char>(0xF0 | (c >> 18));
        out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (c & 0x3F));
        return out + 4;
    }
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
        c = 0xFFFD;  // an unpaired surrogate
    }
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return out + 3;
}

}  // namespace

Utf8Text::Utf8Text(std::u16string_view text) {
    const char16_t* in = text.data();
    const std::size_t n = text.size();
    // Each code unit needs at most three bytes (a pair needs four for two units), so one allocation is
    // enough; make_unique_for_overwrite leaves it unfilled, which matters on pages of megabytes.
    m_bytes = std::make_unique_for_overwrite<char[]>(n * 3 + 16);
    char* out = m_bytes.get();
    std::size_t i = 0;
#if defined(__SSE2__)
    // Markup is mostly ASCII: thirty-two units are tested together and narrowed in two stores. Where a
    // non-ASCII unit breaks a block, the ASCII units in front of it are kept and the non-ASCII run is
    // converted one by one before the blocks resume.
    constexpr std::size_t kBlock = 32;
    const __m128i nonAsciiBits = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const auto isAscii = [&](__m128i low, __m128i high) {
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(low, nonAsciiBits), zero),
                                              _mm_cmpeq_epi16(_mm_and_si128(high, nonAsciiBits), zero))));
    };
    while (i + kBlock <= n) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 16));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 24));
        // The buffer has room for both stores: out is at most 3 * i and i + 32 <= n.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_packus_epi16(c, d));
        const __m128i any = _mm_and_si128(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)), nonAsciiBits);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(any, zero)) == 0xFFFF) {
            out += kBlock;
            i += kBlock;
            continue;
        }
        const std::uint32_t asciiBits = isAscii(a, b) | isAscii(c, d) << 16;
        const auto prefix = static_cast<std::size_t>(std::countr_one(asciiBits));
        out += prefix;
        i += prefix;
        while (i < n && in[i] >= 0x80) {
            out = AppendCodePoint(in, i, n, out);
        }
    }
#endif
    while (i < n) {
        out = AppendCodePoint(in, i, n, out);
    }
    m_size = static_cast<std::size_t>(out - m_bytes.get());
}

}  // namespace fotomanta
