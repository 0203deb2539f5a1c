#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "extract/ItemPage.h"
#include "run/GalleryRun.h"

namespace fotomanta {

// Which parts of an item a run takes besides its gallery.
struct ItemParts {
    bool options = false;
    bool description = false;
};

// An item page as loaded.
struct LoadedItem {
    ItemPage page;
    // Why the description could not be had ("the description of PAGE could not be read: …");
    // empty when it was read or not asked for.
    std::u16string descriptionFailure;
};

// Fetches the page (or reads the saved one), decodes it and reads it; with `parts.description`
// and no description picture on the page, fetches the description address the page names.
// Raises Error when the page cannot be had, when it is the shop's sign-in page, and when it
// lists no gallery.
LoadedItem LoadItem(HttpClient& http, const GalleryPageSource& source, ItemParts parts);

// One picture of an item and where its file goes.
struct PlannedPicture {
    std::u16string address;
    // The folder inside the item's folder: empty for the item's folder itself, else one level
    // ("颜色分类", "详情").
    std::u16string folder;
    // The file name before its extension ("1", "红色"), by the name rule.
    std::u16string stem;
};

// The files of an item: the gallery as 1, 2, … at the top; with `parts.options` the options by
// name in a folder per group (options without a group numbered after the gallery, as before);
// with `parts.description` the description as 详情/1, 2, ….
std::vector<PlannedPicture> PlanItemPictures(const ItemPage& page, ItemParts parts);

}  // namespace fotomanta
