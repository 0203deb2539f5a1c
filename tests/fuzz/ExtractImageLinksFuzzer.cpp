// Runs the whole extraction on arbitrary page text. The first input line is the item page address;
// the rest is the page, one code unit per byte, except that 0xFE followed by two bytes stands for
// any UTF-16 code unit (so unpaired surrogates and line separators occur too).
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "common/Utf.h"
#include "extract/ExtractImageLinks.h"
#include "extract/PictureSection.h"
#include "extract/VectorImageLinkList.h"

namespace {

// The plain search loop over the whole section: the meaning the fast path must keep exactly.
std::vector<std::u16string> PlainLoop(const fotomanta::ImageLinkPattern& pattern, std::u16string_view address,
                                      const std::u16string& page) {
    using fotomanta::SearchOutcome;
    const std::string subject =
        fotomanta::Utf16ToUtf8(fotomanta::CutOutPictureSection(page, fotomanta::SelectEndMarker(address)));
    std::vector<std::u16string> links;
    std::size_t offset = 0;
    for (;;) {
        const fotomanta::SearchResult result = pattern.FindNext(subject, offset);
        if (result.outcome != SearchOutcome::Match)
            break;
        const std::string_view match =
            std::string_view(subject).substr(result.span.begin, result.span.end - result.span.begin);
        links.emplace_back(fotomanta::LineText(fotomanta::Utf8ToUtf16(match)));
        offset = result.span.end;
    }
    return links;
}

bool IsNewline(char16_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fotomanta::ImageLinkPattern pattern;
    const auto input = fotomanta::fuzz::SplitAtFirstLine(data, size);
    const std::u16string address(input.head.begin(), input.head.end());
    const std::u16string page = fotomanta::fuzz::PageText(input.rest);
    fotomanta::VectorImageLinkList list;
    fotomanta::ExtractImageLinks(pattern, address, page, list);
    // Pages here are far too short for the engine's match limit, where the two may part.
    FUZZ_CHECK(list.Lines() == PlainLoop(pattern, address, page));

    // The page as the search sees it: unpaired surrogates already U+FFFD.
    const std::u16string searched = fotomanta::Utf8ToUtf16(fotomanta::Utf16ToUtf8(page));
    for (const std::u16string& entry : list.Lines()) {
        // A stored entry is a whole match, cut at a U+0000 only if it held one.
        FUZZ_CHECK(entry.starts_with(u"http://img"));
        FUZZ_CHECK(entry.find(u'\0') == std::u16string::npos);
        const bool cutAtNul = searched.find(entry + u'\0') != std::u16string::npos;
        FUZZ_CHECK(cutAtNul || (entry.size() >= 14 && entry.ends_with(u"jpg")));
        for (const char16_t c : entry)
            FUZZ_CHECK(!IsNewline(c));
        FUZZ_CHECK(entry.size() <= page.size());
    }
    return 0;
}
