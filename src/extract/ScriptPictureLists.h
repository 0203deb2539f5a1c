#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fotomanta {

// The entries of one picture list of an inline script, as written there (escapes decoded).
using ScriptList = std::vector<std::u16string>;

// One key of a `propertyPics` object with its list.
struct PropertyPictures {
    // The key: "default" for the main pictures, else an option such as ";1627207:28335;".
    std::u16string key;
    // The pictures of that key.
    ScriptList pictures;
};

// Every well-formed `auctionImages: [...]` list of the page (Taobao's g_config), in page order.
std::vector<ScriptList> FindAuctionImageLists(std::u16string_view pageText);

// Every well-formed `"propertyPics": {"key": [...], ...}` object of the page (Tmall's
// TShop.Setup), in page order, each with its keys in the object's order.
std::vector<std::vector<PropertyPictures>> FindPropertyPictures(std::u16string_view pageText);

}  // namespace fotomanta
