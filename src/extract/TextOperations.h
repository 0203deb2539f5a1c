#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fotomanta {

// 1-based position of the leftmost occurrence of sought in searched, comparing UTF-16 code units exactly;
// 0 when either text is empty, when sought is longer than searched, or when there is no occurrence.
std::int32_t FindPosition(std::u16string_view sought, std::u16string_view searched);

// Removes count code units from the 1-based index on, stopping at the end of the text; does nothing when
// index < 1, index > the length or count <= 0.
void DeleteRange(std::u16string& text, std::int32_t index, std::int32_t count);

}  // namespace fotomanta
