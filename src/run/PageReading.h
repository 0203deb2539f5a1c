#pragma once

#include <string>

#include "web/HttpClient.h"

namespace fotomanta {

struct GalleryPageSource;

// The text of an item page, decoded, and the scheme its protocol-relative addresses take.
struct PageText {
    std::u16string text;
    // "http" or "https": of the page's last address after redirects, "https" for a saved page.
    std::u16string scheme;
};

// Fetches the page (or reads the saved one) and decodes it by its charset. Raises Error when the
// page cannot be had, or when a saved file is empty, binary or holds no markup.
PageText ReadPageText(HttpClient& http, const GalleryPageSource& page);

}  // namespace fotomanta
