#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fotomanta {

// The text a list line holds: everything in front of its first U+0000.
std::u16string_view LineText(std::u16string_view line);

// The image link list: picture addresses in page order, duplicates kept, one line per entry.
class ImageLinkList {
public:
    virtual ~ImageLinkList() = default;

    // Removes every entry.
    virtual void Clear() = 0;
    // Appends a line cut at its first U+0000; fails with "Unable to insert a line" when refused.
    void Append(std::u16string_view line);
    // The number of entries.
    virtual std::int32_t Count() const = 0;
    // The entry at a 0-based index.
    virtual std::u16string At(std::int32_t index) const = 0;

protected:
    ImageLinkList() = default;
    ImageLinkList(const ImageLinkList&) = default;
    ImageLinkList& operator=(const ImageLinkList&) = default;

    // Stores a line that holds no U+0000 at the end; false refuses it and leaves the list as it was.
    virtual bool Insert(std::u16string_view line) = 0;
};

}  // namespace fotomanta
