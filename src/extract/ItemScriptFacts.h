#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// True when `text` can be an item id: a decimal number of 1 to 20 digits.
bool IsItemId(std::u16string_view text);

// `address` as a script names it, made absolute: its scheme in lower case, a protocol-relative one
// https; empty when it is no http or https address with a host, or holds white space, a control
// character or one of `"<>\`.
std::u16string ScriptAddress(std::u16string_view address);

// The item's id as the page's scripts name it: the first `itemId` whose value is an item id, as
// a number or a string (g_config, TShop.Setup, today's embedded data); empty when none is.
std::u16string FindItemId(std::u16string_view pageText);

// The https address of the item's description as the page's scripts name it: TShop.Setup's
// `httpsDescUrl`, else `descUrl`, of which g_config's form `location.protocol==='http:' ? A : B`
// gives its https branch. A protocol-relative address becomes https; the rest stays exactly as
// written. Empty when the page names none.
std::u16string FindDescriptionAddress(std::u16string_view pageText);

// The address of the item's main video as the page's scripts name it, the first `videoUrl` that is
// an http or https address (made absolute as ScriptAddress does); empty when none.
std::u16string FindVideoAddress(std::u16string_view pageText);

// The address of the video's cover picture as the page's scripts name it, the first `coverUrl`
// that is an http or https address (as FindVideoAddress reads it); empty when none.
std::u16string FindVideoCover(std::u16string_view pageText);

}  // namespace fotomanta
