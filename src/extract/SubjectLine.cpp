#include "extract/SubjectLine.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fotomanta {
namespace {

// The length of the newline character at bytes[i], 0 when there is none. Under the convention ANY these
// are LF VT FF CR (0A to 0D), NEL (C2 85), LS (E2 80 A8) and PS (E2 80 A9). In valid UTF-8, C2 and E2 are
// lead bytes only, so these byte sequences are always those characters.
std::size_t NewlineLength(const unsigned char* bytes, std::size_t i, std::size_t size) {
    const unsigned char b = bytes[i];
    if (static_cast<unsigned char>(b - 0x0A) < 4) {
        return 1;
    }
    if (b == 0xC2 && i + 1 < size && bytes[i + 1] == 0x85) {
        return 2;
    }
    if (b == 0xE2 && i + 2 < size && bytes[i + 1] == 0x80 && (bytes[i + 2] == 0xA8 || bytes[i + 2] == 0xA9)) {
        return 3;
    }
    return 0;
}

// The first newline character at or after from; sets length to its byte length (0 at the end).
std::size_t FindNewline(const unsigned char* bytes, std::size_t from, std::size_t size, std::size_t& length) {
    std::size_t i = from;
#if defined(__SSE2__)
    // Sixteen bytes at a time find the bytes that can begin a newline character; only those are checked.
    const __m128i lf = _mm_set1_epi8(0x0A);
    const __m128i three = _mm_set1_epi8(3);
    const __m128i c2 = _mm_set1_epi8(static_cast<char>(0xC2));
    const __m128i e2 = _mm_set1_epi8(static_cast<char>(0xE2));
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        // b - 0A <= 3, unsigned: the saturating subtraction of 3 leaves zero exactly then.
        const __m128i control =
            _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(block, lf), three), _mm_setzero_si128());
        const __m128i lead = _mm_or_si128(_mm_cmpeq_epi8(block, c2), _mm_cmpeq_epi8(block, e2));
        auto candidates = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, lead)));
        while (candidates != 0) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(candidates));
            length = NewlineLength(bytes, at, size);
            if (length != 0) {
                return at;
            }
            candidates &= candidates - 1;
        }
    }
#endif
    for (; i < size; ++i) {
        length = NewlineLength(bytes, i, size);
        if (length != 0) {
            return i;
        }
    }
    length = 0;
    return size;
}

// Just past the last "jpg" that lies wholly in [from, end); 0 when there is none.
std::size_t FindLastJpgEnd(const unsigned char* bytes, std::size_t from, std::size_t end) {
    std::size_t limit = end;  // the "j" is looked for in [from, limit)
    while (limit > from) {
        const void* found = memrchr(bytes + from, 'j', limit - from);
        if (found == nullptr) {
            return 0;
        }
        const auto at = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes);
        if (at + 3 <= end && bytes[at + 1] == 'p' && bytes[at + 2] == 'g') {
            return at + 3;
        }
        limit = at;
    }
    return 0;
}

}  // namespace

SubjectLine ScanLine(std::string_view subject, std::size_t from) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(subject.data());
    std::size_t length = 0;
    SubjectLine line;
    line.end = FindNewline(bytes, from, subject.size(), length);
    line.next = line.end + length;
    line.lastJpgEnd = FindLastJpgEnd(bytes, from, line.end);
    return line;
}

}  // namespace fotomanta
