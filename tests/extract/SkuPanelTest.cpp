// Today's layout: the options of its SKU panel, as each build of the shop marks them up, and of the
// data it embeds.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "extract/ItemPage.h"
#include "support/ItemOptionLines.h"

namespace fotomanta {
namespace {

using test::Lines;

// Today's gallery, so that the page counts as an item page.
const std::u16string kGallery =
    u"<ul class=\"thumbnails--v976to2t\"><li class=\"thumbnail--TxeB1sWz\"><img "
    u"class=\"thumbnailPic--Z2AJB9Ew\" "
    u"src=\"//img.example/main.jpg_90x90q30.jpg_.webp\"></li></ul>";

// One group of the panel: its label, then its options.
std::u16string Group(std::u16string_view label, std::u16string_view values) {
    return u"<div class=\"skuItem--Z2AJB9Ew\"><div class=\"ItemLabel--psS1SOyC\"><span title=\"" +
           std::u16string(label) + u"\">" + std::u16string(label) +
           u"</span></div><div class=\"content--DIGuLqdf\">" + std::u16string(values) + u"</div></div>";
}

// An option of the build that gives its img the class valueItemImg--.
std::u16string ImgOption(std::u16string_view vid, std::u16string_view picture, std::u16string_view name) {
    return u"<div class=\"valueItem--smR4pNt4 hasImg--K3HAyvyq\" data-vid=\"" + std::u16string(vid) +
           u"\"><img class=\"valueItemImg--GC9bH5my\" src=\"" + std::u16string(picture) +
           u"\"><span class=\"valueItemText--T7YrR8tO\" title=\"" + std::u16string(name) + u"\">" +
           std::u16string(name) + u"</span></div>";
}

// An option of the build that wraps its img in a valueItemImgWrap--.
std::u16string WrappedOption(std::u16string_view vid, std::u16string_view picture, std::u16string_view name) {
    return u"<div class=\"valueItem--Q1w2E3r4 hasImg--Zx9Yw8Vu\" data-vid=\"" + std::u16string(vid) +
           u"\"><div class=\"valueItemImgWrap--ab12CD34\"><img src=\"" + std::u16string(picture) +
           u"\"></div><span class=\"valueItemText--T7YrR8tO\" title=\"" + std::u16string(name) + u"\">" +
           std::u16string(name) + u"</span></div>";
}

// An option of the big-picture mode.
std::u16string BigOption(std::u16string_view vid, std::u16string_view picture, std::u16string_view name) {
    return u"<div class=\"valueItemBig--Hh7Jj8Kk hasImg--K3HAyvyq\" data-vid=\"" + std::u16string(vid) +
           u"\"><div class=\"valueItemImgWrap--ab12CD34\"><img class=\"valueItemImg--GC9bH5my\" src=\"" +
           std::u16string(picture) +
           u"\"></div><div class=\"valueItemInfo--x1\"><span "
           u"class=\"valueItemText--T7YrR8tO\" title=\"" +
           std::u16string(name) + u"\">" + std::u16string(name) + u"</span></div></div>";
}

// An option without a picture.
std::u16string TextOption(std::u16string_view vid, std::u16string_view name) {
    return u"<div class=\"valueItem--smR4pNt4\" data-vid=\"" + std::u16string(vid) +
           u"\"><span class=\"valueItemText--T7YrR8tO\" title=\"" + std::u16string(name) + u"\">" +
           std::u16string(name) + u"</span></div>";
}

// The panel's data as the page embeds it in a script.
std::u16string SkuBase(std::u16string_view props) {
    return u"<script>window.__ICE_APP_CONTEXT__ = {\"loaderData\":{\"home\":{\"data\":{\"res\":{\"skuBase\":{"
           u"\"components\":[],\"props\":[" +
           std::u16string(props) +
           u"],\"skus\":[{\"propPath\":\"1627207:28320\",\"skuId\":\"5\"}]}}}}}};</script>";
}

// Each case's page behind today's gallery gives its options.
void ExpectOptions(std::span<const test::OptionCase> cases) {
    for (const test::OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lines(ReadItemPage(kGallery + c.page, u"https").options), Lines(c.options));
    }
}

TEST(SkuPanelOptions, EachBuildsMarkupByGroupAndName) {
    const test::OptionCase cases[] = {
        {"img of class valueItemImg--: reduced to full size, protocol-relative made https",
         Group(u"颜色分类", ImgOption(u"28320", u"//img.example/red.jpg_90x90q30.jpg_.webp", u"红色") +
                                ImgOption(u"28341", u"//img.example/black.jpg_90x90q30.jpg_.webp", u"黑色")),
         {{u"颜色分类", u"红色", u"https://img.example/red.jpg"},
          {u"颜色分类", u"黑色", u"https://img.example/black.jpg"}}},
        {"img in a valueItemImgWrap--",
         Group(u"颜色", WrappedOption(u"1", u"https://img.example/blue.png_.webp", u"蓝色")),
         {{u"颜色", u"蓝色", u"https://img.example/blue.png"}}},
        {"the big-picture mode's valueItemBig--",
         Group(u"款式", BigOption(u"7", u"//img.example/long.jpg_120x120.jpg", u"长款") +
                            BigOption(u"8", u"//img.example/short.jpg_120x120.jpg", u"短款")),
         {{u"款式", u"长款", u"https://img.example/long.jpg"},
          {u"款式", u"短款", u"https://img.example/short.jpg"}}},
        {"two groups, each its own name; a group without pictures gives none",
         Group(u"尺码", TextOption(u"20", u"S") + TextOption(u"21", u"M")) +
             Group(u"颜色分类", ImgOption(u"28320", u"//img.example/red.jpg", u"红色")),
         {{u"颜色分类", u"红色", u"https://img.example/red.jpg"}}},
        {"values without pictures: no options",
         Group(u"尺码", TextOption(u"20", u"S") + TextOption(u"21", u"M")),
         {}},
        {"names from the title, references decoded; a picture once, none from the gallery",
         Group(u"颜色&amp;分类", ImgOption(u"1", u"//img.example/a.jpg", u"红 &lt;大&gt;") +
                                     ImgOption(u"2", u"//img.example/a.jpg_40x40.jpg", u"又红") +
                                     ImgOption(u"3", u"//img.example/main.jpg", u"主图")),
         {{u"颜色&分类", u"红 <大>", u"https://img.example/a.jpg"}}},
        {"class names match by the part before --: valueItemX-- and a bare valueItem are none, "
         "nor an option without data-vid",
         Group(u"颜色",
               u"<div class=\"valueItemX--1\" data-vid=\"1\"><img src=\"//img.example/x.jpg\"></div>"
               u"<div class=\"valueItem\" data-vid=\"2\"><img src=\"//img.example/y.jpg\"></div>"
               u"<div class=\"valueItem--a1\"><img src=\"//img.example/z.jpg\"></div>" +
                   ImgOption(u"4", u"//img.example/ok.jpg", u"好")),
         {{u"颜色", u"好", u"https://img.example/ok.jpg"}}},
        {"options outside a skuItem-- block, and a skuItem in a script, are none",
         ImgOption(u"1", u"//img.example/out.jpg", u"外") + u"<script>var s = '" +
             Group(u"颜色", ImgOption(u"2", u"//img.example/s.jpg", u"脚本")) + u"';</script>",
         {}},
        {"unclosed markup: the next option ends the last, the end of the page ends the panel",
         u"<div class=\"skuItem--Z\"><div class=\"ItemLabel--L\"><span title=\"颜色\"></span></div>"
         u"<div class=\"valueItem--V\" data-vid=\"1\"><img src=\"//img.example/1.jpg\">"
         u"<span class=\"valueItemText--T\" title=\"一\">"
         u"<div class=\"valueItem--V\" data-vid=\"2\"><img src=\"//img.example/2.jpg\">",
         {{u"颜色", u"一", u"https://img.example/1.jpg"}, {u"颜色", u"", u"https://img.example/2.jpg"}}},
    };
    ExpectOptions(cases);
}

const std::u16string kColourProps =
    u"{\"hasImage\":\"true\",\"name\":\"颜色分类\",\"pid\":\"1627207\",\"values\":["
    u"{\"image\":\"//img.example/red.jpg\",\"name\":\"红色\",\"sortOrder\":\"0\",\"vid\":\"28320\"},"
    u"{\"image\":\"//img.example/black.jpg\",\"name\":\"黑色\",\"sortOrder\":\"1\",\"vid\":\"28341\"}]}";
const std::u16string kSizeProps =
    u"{\"hasImage\":\"false\",\"name\":\"尺码\",\"pid\":\"20509\",\"values\":["
    u"{\"image\":\"//img.example/size.jpg\",\"name\":\"S\",\"vid\":\"28314\"}]}";

TEST(SkuPanelOptions, FromTheEmbeddedDataAndNeverTwice) {
    const test::OptionCase cases[] = {
        {"skuBase only: the groups marked hasImage",
         SkuBase(kSizeProps + u"," + kColourProps),
         {{u"颜色分类", u"红色", u"https://img.example/red.jpg"},
          {u"颜色分类", u"黑色", u"https://img.example/black.jpg"}}},
        {"skuBase without a group of pictures gives none", SkuBase(kSizeProps), {}},
        {"the panel and skuBase naming the same options give them once, the panel's first",
         Group(u"颜色分类", ImgOption(u"28341", u"//img.example/black.jpg_90x90q30.jpg_.webp", u"黑色") +
                                ImgOption(u"28320", u"//img.example/red.jpg_90x90q30.jpg_.webp", u"红色")) +
             SkuBase(kColourProps),
         {{u"颜色分类", u"黑色", u"https://img.example/black.jpg"},
          {u"颜色分类", u"红色", u"https://img.example/red.jpg"}}},
        {"an option the panel gave by name is not given again with another picture; the rest of skuBase is",
         Group(u"颜色分类", ImgOption(u"28320", u"//img.example/red-small.jpg", u"红色")) +
             SkuBase(kColourProps),
         {{u"颜色分类", u"红色", u"https://img.example/red-small.jpg"},
          {u"颜色分类", u"黑色", u"https://img.example/black.jpg"}}},
    };
    ExpectOptions(cases);
}

}  // namespace
}  // namespace fotomanta
