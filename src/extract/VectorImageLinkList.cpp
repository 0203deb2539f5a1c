#include "extract/VectorImageLinkList.h"

#include <limits>
#include <new>
#include <stdexcept>

#include "common/Error.h"
#include "common/Utf.h"

namespace fotomanta {

void VectorImageLinkList::Clear() {
    m_lines.clear();
}

std::int32_t VectorImageLinkList::Count() const {
    return static_cast<std::int32_t>(m_lines.size());
}

std::u16string VectorImageLinkList::At(std::int32_t index) const {
    if (index < 0 || index >= Count()) {
        const std::string number = std::to_string(index);
        throw Error(u"List index out of bounds (" + Utf8ToUtf16(number) + u")");
    }
    return m_lines[static_cast<std::size_t>(index)];
}

bool VectorImageLinkList::Insert(std::u16string_view line) {
    if (m_lines.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    try {
        m_lines.emplace_back(line);
    } catch (const std::bad_alloc&) {
        return false;  // emplace_back leaves the vector as it was
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

}  // namespace fotomanta
