#include "extract/ImageLinkList.h"

#include "common/Error.h"

namespace fotomanta {

std::u16string_view LineText(std::u16string_view line) {
    const std::size_t nul = line.find(u'\0');
    return nul == std::u16string_view::npos ? line : line.substr(0, nul);
}

void ImageLinkList::Append(std::u16string_view line) {
    // Cut here, not in each list, so no implementation can forget it.
    if (!Insert(LineText(line))) {
        throw Error(u"Unable to insert a line");
    }
}

}  // namespace fotomanta
