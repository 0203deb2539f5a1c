#include "extract/ExtractImageLinks.h"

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
        if (result.outcome == SearchOutcome::EngineError) {
            break;  // such as the match limit: the list ends here, as the search over the whole subject would
        }
        if (result.outcome == SearchOutcome::NoMatch) {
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

    // The page is converted once and the picture section is cut out of the UTF-8 text.
    const Utf8Text page(pageText);
    const std::string_view subject = PictureSectionBytes(page.View(), endMarker);
    AppendLinks(pattern, subject, list);
}

}  // namespace fotomanta
