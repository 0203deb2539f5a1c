#pragma once

#include <vector>

#include "extract/ImageLinkList.h"

namespace fotomanta {

// An image link list held in memory.
class VectorImageLinkList : public ImageLinkList {
public:
    // Removes every entry.
    void Clear() override;
    // The number of entries.
    std::int32_t Count() const override;
    // The entry at a 0-based index; fails with "List index out of bounds (i)" outside the list.
    std::u16string At(std::int32_t index) const override;
    // All entries in order.
    const std::vector<std::u16string>& Lines() const noexcept { return m_lines; }

protected:
    // Stores a line; refuses it when the count would pass 32 bits or memory runs out.
    bool Insert(std::u16string_view line) override;

private:
    std::vector<std::u16string> m_lines;
};

}  // namespace fotomanta
