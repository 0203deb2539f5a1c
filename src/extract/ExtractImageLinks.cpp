#include "extract/ExtractImageLinks.h"

#include <cstring>
#include <string>

#include "common/Utf.h"
#include "extract/PictureSection.h"
#include "extract/Utf8Text.h"

namespace fotomanta {
namespace {

// Byte offset of the leftmost occurrence of needle in haystack at or after from; npos when absent.
std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t from) {
    if (needle.empty() || from > haystack.size()) {
        return std::string_view::npos;
    }
    const void* found = memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    return found == nullptr ? std::string_view::npos
                            : static_cast<std::size_t>(static_cast<const char*>(found) - haystack.data());
}

// The UTF-16 form of one match; the scratch text keeps its capacity from one match to the next.
std::u16string_view DecodeMatch(std::string_view bytes, std::u16string& scratch) {
    scratch.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80) {
            scratch = Utf8ToUtf16(bytes);
            return scratch;
        }
        scratch[i] = byte;
    }
    return scratch;
}

}  // namespace

void ExtractImageLinks(const ImageLinkPattern& pattern, std::u16string_view address, std::u16string_view pageText,
                       ImageLinkList& list) {
    const std::u16string endMarker = SelectEndMarker(address);

    // The page is converted once and the picture section is cut out of the UTF-8 text. The markers are
    // ASCII and UTF-8 keeps every ASCII code unit as the same single byte in the same order, so the leftmost
    // occurrence found in the bytes is the leftmost occurrence in the code units, and the bytes between the
    // markers are exactly the converted section that CutOutPictureSection would give.
    const Utf8Text page(pageText);
    std::string_view subject = page.View();
    const std::string startBytes = Utf16ToUtf8(kStartMarker);
    const std::string endBytes = Utf16ToUtf8(endMarker);
    const std::size_t start = FindBytes(subject, startBytes, 0);
    if (start != std::string_view::npos) {
        subject.remove_prefix(start);
    }
    const std::size_t end = FindBytes(subject, endBytes, 0);
    if (end != std::string_view::npos) {
        subject = subject.substr(0, end);
    }

    std::u16string scratch;
    std::size_t offset = 0;
    while (const std::optional<MatchSpan> match = pattern.FindNext(subject, offset)) {
        // A match starts with "h" and ends with "g", so it is whole UTF-8 sequences and decodes without loss.
        list.Append(DecodeMatch(subject.substr(match->begin, match->end - match->begin), scratch));
        if (match->end <= offset) {
            break;  // cannot happen with a non-empty match; never loop in place
        }
        offset = match->end;
    }
}

}  // namespace fotomanta
