#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// What a page's head says of the page itself, character references decoded.
struct PageHead {
    // `link rel=canonical`'s href; empty when none.
    std::u16string canonical;
    // `meta property=og:url`'s content; empty when none.
    std::u16string ogUrl;
    // `meta property=og:title`'s content; empty when none.
    std::u16string ogTitle;
};

// Reads the link and meta tags of `pageText` up to its body, the first of each kind.
PageHead ReadPageHead(std::u16string_view pageText);

}  // namespace fotomanta
