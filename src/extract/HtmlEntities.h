#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// An attribute value with its character references decoded: &amp; &lt; &gt; &quot; &apos; &nbsp;
// and numeric ones (&#47; &#x2F;, the ";" optional). Any other "&" stays as it is; a numeric reference
// to no character (0, a surrogate, beyond U+10FFFF) becomes U+FFFD.
std::u16string DecodeHtmlEntities(std::u16string_view value);

}  // namespace fotomanta
