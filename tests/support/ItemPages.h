#pragma once

#include <string>
#include <utility>
#include <vector>

namespace fotomanta::test {

// What a hand-made Taobao item page holds.
struct ItemPageParts {
    std::string item;   // g_config's itemId; empty: none
    std::string title;  // the <title>, before the shop's suffix
    std::vector<std::string> gallery;
    // Option lists: each a group name with its options, name and picture address.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> groups;
    // Pictures of the description held in the page (#J_DivItemDesc); none: no such element.
    std::vector<std::string> description;
    // The https branch of g_config's descUrl; empty: none named.
    std::string descriptionAddress;
};

// A saved Taobao item page in UTF-8 laid out as the shop's pages of 2017 to 2020 are.
inline std::string ItemPageText(const ItemPageParts& parts) {
    std::string gallery;
    for (const std::string& picture : parts.gallery)
        gallery += (gallery.empty() ? "\"" : ",\"") + picture + "\"";
    // A page without a title has an empty <title>, without the shop's suffix.
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + parts.title +
                       (parts.title.empty() ? "" : "-淘宝网") +
                       "</title></head><body>\n<script>\nvar g_config = {\n";
    if (!parts.item.empty())
        page += "    itemId           : '" + parts.item + "',\n";
    if (!parts.descriptionAddress.empty())
        page += "    descUrl          : location.protocol==='http:' ? '//dsc.shop.test/plain.desc' : '" +
                parts.descriptionAddress + "',\n";
    page += "    idata            : {\n        item : {\n            title : '" + parts.title +
            "',\n            auctionImages    : [" + gallery + "]\n        }\n    }\n};\n</script>\n";
    for (const auto& [group, options] : parts.groups) {
        page += "<dl class=\"J_Prop tb-prop tb-clear  J_Prop_Color \">\n  <dt class=\"tb-property-type\">" +
                group + "</dt>\n  <dd><ul data-property=\"" + group +
                "\" class=\"J_TSaleProp tb-img tb-clearfix\">\n";
        int value = 28320;
        for (const auto& [name, address] : options) {
            page += "    <li data-value=\"1627207:" + std::to_string(value++) +
                    "\">\n      <a href=\"javascript:;\" style=\"background:url(" + address +
                    ") center no-repeat;\">\n        <span>" + name + "</span>\n      </a>\n    </li>\n";
        }
        page += "  </ul></dd>\n</dl>\n";
    }
    if (!parts.description.empty()) {
        page += "<div id=\"J_DivItemDesc\" class=\"content\"><p align=\"center\">";
        for (const std::string& picture : parts.description)
            page += "<img align=\"absmiddle\" src=\"" + picture + "\" width=\"750\">";
        page += "</p></div>\n";
    }
    return page + "</body></html>\n";
}

// A description answer as the shop's description address gives it: `html` as one script string.
inline std::string DescriptionAnswerText(const std::string& html) {
    std::string escaped;
    for (const char c : html) {
        if (c == '\'' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return "var desc='" + escaped + "';";
}

}  // namespace fotomanta::test
