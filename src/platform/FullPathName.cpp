#include "platform/FullPathName.h"

#include <vector>

#include "platform/CurrentDirectory.h"

namespace fotomanta {

std::u16string FullPathName(std::u16string_view path) {
    std::u16string joined;
    if (path.empty() || path.front() != u'/') {
        joined = CurrentDirectory();
        if (joined.empty())
            return std::u16string(path);
        if (joined.back() != u'/')
            joined.push_back(u'/');
    }
    joined.append(path);

    // Split after the leading "/", merge a run of separators into one as the Windows expansion
    // does (only a trailing one stays), drop "." and let ".." take back the segment before it,
    // never past the root.
    std::vector<std::u16string_view> segments;
    std::u16string_view rest = std::u16string_view(joined).substr(1);
    for (;;) {
        const std::size_t slash = rest.find(u'/');
        const std::u16string_view segment = rest.substr(0, slash);
        if (segment == u"..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (segment != u"." && (!segment.empty() || slash == std::u16string_view::npos)) {
            segments.push_back(segment);
        }
        if (slash == std::u16string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }

    std::u16string full;
    for (const std::u16string_view segment : segments) {
        full.push_back(u'/');
        full.append(segment);
    }
    return full.empty() ? u"/" : full;
}

}  // namespace fotomanta
