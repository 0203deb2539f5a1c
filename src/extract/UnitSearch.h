#pragma once

#include <cstddef>
#include <string_view>

namespace fotomanta {

// Where `c` first stands in `text` at or after `from`; npos when nowhere. An ASCII `c` is found
// with memchr over the text's bytes, several times faster on a page than a loop over code units.
std::size_t FindUnit(std::u16string_view text, char16_t c, std::size_t from);

// Where `word` (ASCII, not empty) first stands in `text` at or after `from`; npos when nowhere.
// Candidates are found by the word's first capital letter (else its first character), which is
// rare in markup, and then compared whole.
std::size_t FindWord(std::u16string_view text, std::u16string_view word, std::size_t from);

}  // namespace fotomanta
