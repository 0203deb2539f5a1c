#include "common/Utf.h"

#include <array>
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
        c = CodePointOfPair(c, in[i++]);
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

}  // namespace

char16_t* AppendUtf16(char16_t* out, char32_t c) {
    if (c < 0x10000) {
        *out = static_cast<char16_t>(c);
        return out + 1;
    }
    c -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (c >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    return out + 2;
}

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
    // Never more code units than bytes: one unit from one to three bytes, two from four. The units
    // go through a small piece on the stack and are appended a piece at a time, which costs less than
    // filling the whole text with zeros first.
    std::u16string out;
    out.reserve(text.size());
    constexpr std::size_t kPiece = 1024;
    std::array<char16_t, kPiece + 16> piece;  // room behind kPiece for one block or one pair
    char16_t* to = piece.data();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (to >= piece.data() + kPiece) {
            out.append(piece.data(), to);
            to = piece.data();
        }
#if defined(__SSE2__)
        // Markup is mostly ASCII: sixteen bytes are tested together and widened in two stores. Where a
        // non-ASCII byte breaks a block, the ASCII bytes in front of it are kept and decoding goes on
        // one sequence at a time from there.
        const __m128i zero = _mm_setzero_si128();
        while (i + 16 <= n && to < piece.data() + kPiece) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            // Both stores fit: the piece has sixteen units of room behind kPiece.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(block, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(block, zero));
            const auto nonAscii = static_cast<unsigned>(_mm_movemask_epi8(block));
            if (nonAscii != 0) {
                const auto prefix = static_cast<std::size_t>(std::countr_zero(nonAscii));
                to += prefix;
                i += prefix;
                break;
            }
            to += 16;
            i += 16;
        }
        if (i >= n || to >= piece.data() + kPiece)
            continue;
#endif
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            *to++ = lead;
            ++i;
            continue;
        }
        // The common well-formed forms: a two-byte sequence, and a three-byte one whose second byte
        // may be any continuation byte (every lead but E0, which bars overlong forms, and ED, which
        // bars surrogates). Everything else takes the general path below.
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < n && (bytes[i + 1] & 0xC0) == 0x80) {
            *to++ = static_cast<char16_t>((lead & 0x1F) << 6 | (bytes[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        if (lead > 0xE0 && lead <= 0xEF && lead != 0xED && i + 2 < n && (bytes[i + 1] & 0xC0) == 0x80 &&
            (bytes[i + 2] & 0xC0) == 0x80) {
            *to++ = static_cast<char16_t>((lead & 0x0F) << 12 | (bytes[i + 1] & 0x3F) << 6 |
                                          (bytes[i + 2] & 0x3F));
            i += 3;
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
            *to++ = static_cast<char16_t>(kReplacement);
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
        to = AppendUtf16(to, complete ? c : kReplacement);
        i = j;
    }
    out.append(piece.data(), to);
    return out;
}

}  // namespace fotomanta
