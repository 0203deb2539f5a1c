#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fotomanta {

// One option of an item (a colour, a size) that shows a picture of its own.
struct ItemOption {
    // The option list's name, as the page shows it ("颜色分类"); empty where the page lists the
    // option's picture only in its script, without a list to name it.
    std::u16string group;
    // The option's name ("红色"); empty where `group` is.
    std::u16string name;
    // Its picture, full size.
    std::u16string address;
};

// The shops whose item pages are read.
enum class Shop { Unknown, Taobao, Tmall, Alibaba1688, AliExpress };

// The shop's name in --json: "taobao", "tmall", "1688", "aliexpress"; empty for Unknown.
std::u16string_view ShopName(Shop shop);

// What one item page holds: the one value that the command line, its --json and the window read.
struct ItemPage {
    // The shop the page is of, from its address, else its canonical link or og:url, else its own
    // data; Unknown when none of them says.
    Shop shop = Shop::Unknown;
    // The item's id ("605258110430"); empty when the page names none.
    std::u16string item;
    // The page's <title> without the shop's suffix ("-淘宝网", "-tmall.com天猫"); empty when none.
    std::u16string title;
    // The main pictures, full size, in gallery order, each once.
    std::vector<std::u16string> gallery;
    // The options that have a picture, in the page's order. On Taobao's and Tmall's pages none of
    // them is among `gallery`; 1688 and AliExpress name their options' pictures apart from the
    // gallery, which may show them too.
    std::vector<ItemOption> options;
    // The pictures of the description the page holds, full size, in page order, each once.
    std::vector<std::u16string> description;
    // The https address the page names for its description (its path exactly as written); empty
    // when it names none.
    std::u16string descriptionAddress;
    // The item's main video, an http or https address; empty when the page names none.
    std::u16string video;
    // The video's cover picture, an http or https address; empty when the page names none.
    std::u16string videoCover;
    // The video's length in whole seconds; 0 when the page does not say.
    std::int64_t videoSeconds = 0;
    // The page is the shop's sign-in or slider-check page, not an item page.
    bool signInPage = false;
};

// Reads `pageText`: its shop, gallery, options, description pictures and description address, item
// id, title and video (with its cover and length where the page names them). A protocol-relative address
// takes `pageScheme` ("http" or "https"); `pageAddress` is where the page was fetched from, empty for a saved
// page.
ItemPage ReadItemPage(std::u16string_view pageText, std::u16string_view pageScheme,
                      std::u16string_view pageAddress = {});

}  // namespace fotomanta
