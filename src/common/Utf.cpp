#include "common/Utf.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fotomanta {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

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
        c = kReplacement;  // an unpaired surrogate
    }
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return out + 3;
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

}  // namespace

std::size_t EncodeUtf8(std::u16string_view text, char* out) {
    const char16_t* in = text.data();
    const std::size_t n = text.size();
    char* const begin = out;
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
        // Both stores fit: out - begin is at most 3 * i, and 3 * i + 32 <= 3 * n since i + 32 <= n.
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
    return static_cast<std::size_t>(out - begin);
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out(MaxUtf8Size(text.size()), '\0');
    out.resize(EncodeUtf8(text, out.data()));
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // The lead byte fixes the length and the allowed range of the first continuation byte
        // (Unicode Table 3-7), so overlong forms and surrogates are ill-formed.
        int length = 0;
        std::uint8_t low = 0x80, high = 0xBF;
        char32_t c = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, c = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, c = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            out.push_back(static_cast<char16_t>(kReplacement));
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool complete = true;
        for (int k = 1; k < length; ++k, ++j) {
            if (j >= n || bytes[j] < low || bytes[j] > high) {
                complete = false;
                break;
            }
            c = (c << 6) | (bytes[j] & 0x3F);
            low = 0x80, high = 0xBF;
        }
        // A maximal ill-formed subsequence becomes one U+FFFD; decoding resumes at the byte that broke it.
        AppendUtf16(out, complete ? c : kReplacement);
        i = j;
    }
    return out;
}

}  // namespace fotomanta
