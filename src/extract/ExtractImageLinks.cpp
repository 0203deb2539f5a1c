#include "extract/ExtractImageLinks.h"

#include <cstring>
#include <string>

#include "common/Utf.h"
#include "extract/PictureSection.h"
#include "extract/SubjectLine.h"
#include "extract/Utf8Text.h"

namespace fotomanta {
namespace {

// Every match begins with this text and is at least this many bytes long ("http://img", one character,
// "jpg").
constexpr std::string_view kLinkStart = "http://img";
constexpr std::size_t kShortestMatch = 14;
static_assert(ImageLinkPattern::kText.starts_with(kLinkStart));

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

// Runs the link pattern over the subject from left to right and appends every whole match to the list.
void AppendLinks(const ImageLinkPattern& pattern, std::string_view subject, ImageLinkList& list) {
    // Every match begins with "http://img", lies within one line (neither "." matches a newline character)
    // and, from its start, ends at the first "jpg" that begins at least one character behind "http://img".
    // So the search for the next match begins at the next "http://img", and the engine is handed the subject
    // only up to the end of the last "jpg" of that line: from any start the match it finds is the one the
    // whole subject gives, and a start that cannot be completed fails at that "jpg" instead of running on to
    // the end of a line that may be megabytes long. A line without such a "jpg" is skipped without a search.
    // Each line is scanned once, however many matches it holds. The one difference from searching the whole
    // subject: as such a line starts no search, the engine's match limit cannot end the list on it.
    std::u16string scratch;
    SubjectLine line;  // end 0: no line scanned yet
    std::size_t offset = 0;
    while (true) {
        const std::size_t linkStart = subject.find(kLinkStart, offset);
        if (linkStart == std::string_view::npos) {
            break;
        }
        if (linkStart >= line.end) {
            line = ScanLine(subject, linkStart);
        }
        if (line.lastJpgEnd < linkStart + kShortestMatch) {
            offset = line.next;  // no match can start here or anywhere behind on this line
            continue;
        }
        const SearchResult result = pattern.FindNext(subject.substr(0, line.lastJpgEnd), linkStart);
        if (result.outcome == SearchOutcome::kEngineError) {
            break;  // such as the match limit: the list ends here, as the search over the whole subject would
        }
        if (result.outcome == SearchOutcome::kNoMatch) {
            offset = line.next;
            continue;
        }
        const MatchSpan match = result.span;
        // A match starts with "h" and ends with "g", so it is whole UTF-8 sequences and decodes without loss.
        list.Append(DecodeMatch(subject.substr(match.begin, match.end - match.begin), scratch));
        if (match.end <= offset) {
            break;  // cannot happen with a non-empty match; never loop in place
        }
        offset = match.end;
    }
}

}  // namespace

void ExtractImageLinks(const ImageLinkPattern& pattern, std::u16string_view address,
                       std::u16string_view pageText, ImageLinkList& list) {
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

    AppendLinks(pattern, subject, list);
}

}  // namespace fotomanta
