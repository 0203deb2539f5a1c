#pragma once

#include <string_view>
#include <type_traits>

#include "extract/GalleryText.h"
#include "extract/ScriptLiteralReader.h"
#include "extract/UnitSearch.h"

namespace fotomanta {

// Finds each place where `name` stands as a key, `name: ` or `"name": ` (also `=`), and calls
// `readValue` with a reader at the value; a `readValue` that returns true ends the search. A value
// that does not read moves the search on behind what the reader consumed, so no part of the page
// is read twice and the scan stays linear.
template <typename ReadValue>
void ForEachKeyedValue(std::u16string_view text, std::u16string_view name, ReadValue readValue) {
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t at = FindWord(text, name, from);
        if (at == std::u16string_view::npos)
            return;
        std::size_t after = at + name.size();
        from = after;
        const char16_t before = at > 0 ? text[at - 1] : u' ';
        if (IsNameCharacter(before) || (after < text.size() && IsNameCharacter(text[after])))
            continue;  // part of a longer name
        if ((before == u'"' || before == u'\'') && after < text.size() && text[after] == before)
            ++after;
        ScriptLiteralReader reader(text, after);
        if (!reader.Take(u':') && !reader.Take(u'='))
            continue;
        if constexpr (std::is_same_v<std::invoke_result_t<ReadValue&, ScriptLiteralReader&>, bool>) {
            if (readValue(reader))
                return;
        } else {
            readValue(reader);
        }
        if (reader.Position() > from)
            from = reader.Position();
    }
}

}  // namespace fotomanta
