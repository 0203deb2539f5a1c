#include "extract/ExtractImageLinks.h"

#include <string>

#include "common/Utf.h"
#include "extract/PictureSection.h"

namespace fotomanta {

void ExtractImageLinks(const ImageLinkPattern& pattern, std::u16string_view address, std::u16string_view pageText,
                       ImageLinkList& list) {
    const std::u16string endMarker = SelectEndMarker(address);
    // The section is a view into the page, so the page is copied once: into the UTF-8 subject.
    const std::string subject = Utf16ToUtf8(PictureSectionView(pageText, endMarker));
    std::size_t offset = 0;
    while (const std::optional<MatchSpan> match = pattern.FindNext(subject, offset)) {
        // A match starts with "h" and ends with "g", so it is whole UTF-8 sequences and decodes without loss.
        list.Append(Utf8ToUtf16(std::string_view(subject).substr(match->begin, match->end - match->begin)));
        offset = match->end;
    }
}

}  // namespace fotomanta
