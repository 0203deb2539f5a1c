#include "cli/ItemJson.h"

#include <nlohmann/json.hpp>

#include "common/Utf.h"

namespace fotomanta {
namespace {

// Keys in the order written, so that a reader by eye finds the page first.
using Json = nlohmann::ordered_json;

Json Texts(const std::vector<std::u16string>& texts) {
    Json list = Json::array();
    for (const std::u16string& text : texts)
        list.push_back(Utf16ToUtf8(text));
    return list;
}

std::string Line(const Json& line) {
    // Arguments are checked to be UTF-8 and the rest comes from UTF-16, so nothing is replaced;
    // the handler only keeps a stray byte from ending the run.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string ItemJsonLine(const std::string& page, const ItemPage& item, const std::string& descriptionError) {
    Json options = Json::array();
    for (const ItemOption& option : item.options) {
        options.push_back(Json{{"group", Utf16ToUtf8(option.group)},
                               {"name", Utf16ToUtf8(option.name)},
                               {"address", Utf16ToUtf8(option.address)}});
    }
    const std::u16string_view shop = ShopName(item.shop);
    Json line{{"page", page},
              {"shop", shop.empty() ? Json() : Json(Utf16ToUtf8(shop))},
              {"item", Utf16ToUtf8(item.item)},
              {"title", Utf16ToUtf8(item.title)},
              {"gallery", Texts(item.gallery)},
              {"options", std::move(options)},
              {"description", Texts(item.description)},
              {"video", item.video.empty() ? Json() : Json(Utf16ToUtf8(item.video))}};
    if (!descriptionError.empty())
        line["description_error"] = descriptionError;
    return Line(line);
}

std::string FailedPageJsonLine(const std::string& page, const std::string& error) {
    return Line(Json{{"page", page}, {"error", error}});
}

}  // namespace fotomanta
