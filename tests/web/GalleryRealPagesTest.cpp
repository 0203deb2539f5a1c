// The gallery of each real shop page, from its bytes as a browser saved them: decoded as the gallery
// mode decodes a saved page, then searched. The addresses are the pages' own lists, read off the
// pages (auctionImages in g_config, the "default" key of propertyPics in TShop.Setup).
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "common/Utf.h"
#include "extract/FindGallery.h"
#include "extract/ItemPage.h"
#include "support/Fixture.h"
#include "support/ItemOptionLines.h"
#include "web/HtmlPageDecoding.h"

namespace fotomanta {
namespace {

using Addresses = std::vector<std::u16string>;
using test::Lines;

std::u16string SavedPageText(const std::string& file) {
    const std::string bytes = test::ReadRealPage(file);
    return DecodeHtmlPage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "");
}

const Addresses kIphonePictures = {
    u"https://img.alicdn.com/imgextra/i1/2616970884/O1CN01cv8gWG1IOujRWR4LY_!!0-item_pic.jpg",
    u"https://img.alicdn.com/imgextra/i3/2616970884/O1CN01TOc9jZ1IOujNdnN64_!!2616970884.jpg",
    u"https://img.alicdn.com/imgextra/i1/2616970884/O1CN01H0DfwL1IOugYXyBGr_!!2616970884.jpg",
    u"https://img.alicdn.com/imgextra/i2/2616970884/O1CN019LI7ft1IOuhqKW2kw_!!0-item_pic.jpg",
    u"https://img.alicdn.com/imgextra/i4/2616970884/O1CN01vL8yjw1IOugXap1wM_!!2616970884.jpg",
};

// The colours of the iPhone, in the order of propertyPics (around "default", which comes third).
const Addresses kIphoneOptions = {
    u"https://img.alicdn.com/imgextra/i3/1917047079/O1CN01uqE1Gm22AEJ9snzam_!!2-item_pic.png",
    u"https://img.alicdn.com/imgextra/i3/1917047079/O1CN019UAAq022AEJ9AY42h_!!2-item_pic.png",
    u"https://img.alicdn.com/imgextra/i2/1917047079/O1CN01KyppMw22AEJAcsczH_!!2-item_pic.png",
    u"https://img.alicdn.com/imgextra/i1/1917047079/O1CN01aeFudA22AEJ9sojJP_!!2-item_pic.png",
    u"https://img.alicdn.com/imgextra/i3/1917047079/O1CN01pC06ke22AEJ8IgFIr_!!2-item_pic.png",
    u"https://img.alicdn.com/imgextra/i2/1917047079/O1CN01PP4wv322AEJ9gGIkc_!!2-item_pic.png",
};

struct RealGallery {
    const char* file;
    Addresses pictures;
    Addresses options;
};

TEST(GalleryRealPages, EachItemPageGivesItsOwnListAtFullSize) {
    const RealGallery pages[] = {
        {"taobao-2017-amz-goggles.html",
         {u"https://gd2.alicdn.com/imgextra/i3/0/TB1DiXbHVXXXXa2XFXXXXXXXXXX_!!0-item_pic.jpg",
          u"https://gd3.alicdn.com/imgextra/i3/2300470837/TB25gflbV_AQeBjSZFvXXbnKXXa_!!2300470837.jpg",
          u"https://gd4.alicdn.com/imgextra/i4/2300470837/TB2cOrqb4vzQeBjSZFgXXcvfVXa_!!2300470837.jpg",
          u"https://gd3.alicdn.com/imgextra/i3/2300470837/TB2vx_nb4vzQeBjSZFxXXXLBpXa_!!2300470837.jpg",
          u"https://gd3.alicdn.com/imgextra/i3/2300470837/TB2VJyYoVXXXXXnXFXXXXXXXXXX_!!2300470837.jpg"},
         {}},
        {"taobao-2020-keyboard-case.html",
         {u"https://gd4.alicdn.com/imgextra/i4/134583372/TB2bje8gS_I8KJjy0FoXXaFnVXa_!!134583372.jpg",
          u"https://gd3.alicdn.com/imgextra/i3/134583372/TB2eWJ.h1OSBuNjy0FdXXbDnVXa_!!134583372.jpg",
          u"https://gd3.alicdn.com/imgextra/i3/134583372/TB2wxOqc2jM8KJjSZFsXXXdZpXa_!!134583372.jpg",
          u"https://gd3.alicdn.com/imgextra/i3/134583372/TB2Tfu.gIjI8KJjSsppXXXbyVXa_!!134583372.jpg",
          u"https://gd1.alicdn.com/imgextra/i1/134583372/TB2.Lu.gIjI8KJjSsppXXXbyVXa_!!134583372.jpg"},
         {}},
        // The thumbnails of this page name four of the five under /imgextra/; the list wins.
        {"tmall-2017-nike-kobe.html",
         {u"https://img.alicdn.com/bao/uploaded/i1/TB1GQI1QXXXXXbzaXXXXXXXXXXX_!!0-item_pic.jpg",
          u"https://img.alicdn.com/bao/uploaded/i4/725704393/TB2gprCk4tmpuFjSZFqXXbHFpXa_!!725704393.jpg",
          u"https://img.alicdn.com/bao/uploaded/i4/725704393/TB2fVzCk4tmpuFjSZFqXXbHFpXa_!!725704393.jpg",
          u"https://img.alicdn.com/bao/uploaded/i4/725704393/TB2PSofk5pnpuFjSZFkXXc4ZpXa_!!725704393.jpg",
          u"https://img.alicdn.com/bao/uploaded/i2/725704393/TB2Da7lkYBmpuFjSZFuXXaG_XXa_!!725704393.jpg"},
         {u"https://img.alicdn.com/bao/uploaded/i4/TB1rRK9OVXXXXXPXFXX1DXrFFXX_093047.jpg",
          u"https://img.alicdn.com/bao/uploaded/i1/TB1nm08OVXXXXcGaXXXnxaS.XXX_100446.jpg",
          u"https://img.alicdn.com/bao/uploaded/i6/TB1dBvTOVXXXXX.XFXXul1g.XXX_100146.jpg",
          u"https://img.alicdn.com/bao/uploaded/i1/TB1qbgoPpXXXXciXFXXJx_n_XXX_053256.jpg",
          u"https://img.alicdn.com/bao/uploaded/i2/TB14jsNPpXXXXX2XXXXHTYL_XXX_053453.jpg",
          u"https://img.alicdn.com/bao/uploaded/i1/TB1ncL9QXXXXXaJaXXX7zw78FXX_031117.jpg"}},
        {"tmall-2020-iphone11-utf8.html", kIphonePictures, kIphoneOptions},
        {"tmall-2020-iphone11-gbk.html", kIphonePictures, kIphoneOptions},
        // A search-results page: no item gallery at all.
        {"taobao-2011-search-results.html", {}, {}},
    };
    for (const RealGallery& page : pages) {
        SCOPED_TRACE(page.file);
        const Gallery gallery = FindGallery(SavedPageText(page.file), u"https");
        EXPECT_EQ(gallery.pictures, page.pictures);
        EXPECT_EQ(gallery.options, page.options);
    }
}

// A fetched page keeps the scheme it came over.
TEST(GalleryRealPages, ProtocolRelativeListTakesThePageScheme) {
    const Gallery gallery = FindGallery(SavedPageText("taobao-2017-amz-goggles.html"), u"http");
    ASSERT_EQ(gallery.pictures.size(), 5u);
    EXPECT_EQ(gallery.pictures[0],
              u"http://gd2.alicdn.com/imgextra/i3/0/TB1DiXbHVXXXXa2XFXXXXXXXXXX_!!0-item_pic.jpg");
}

// Without their lists the pages fall back to their thumbnails, made full size: on the Taobao pages
// the same five pictures, from data-src (src holds the `_.webp` copy); on tmall-2017 the addresses
// under /imgextra/ that its thumbnails use.
TEST(GalleryRealPages, ThumbnailsAloneGiveTheFullSizePictures) {
    const auto withoutLists = [](std::u16string text) {
        for (const std::u16string_view key : {u"auctionImages", u"propertyPics"}) {
            for (std::size_t at = text.find(key); at != std::u16string::npos; at = text.find(key, at))
                text[at] = u'X';
        }
        return text;
    };
    const Gallery goggles =
        FindGallery(withoutLists(SavedPageText("taobao-2017-amz-goggles.html")), u"https");
    const Gallery fromList = FindGallery(SavedPageText("taobao-2017-amz-goggles.html"), u"https");
    EXPECT_EQ(goggles.pictures, fromList.pictures);

    const Gallery keyboard =
        FindGallery(withoutLists(SavedPageText("taobao-2020-keyboard-case.html")), u"https");
    EXPECT_EQ(keyboard.pictures,
              FindGallery(SavedPageText("taobao-2020-keyboard-case.html"), u"https").pictures);

    const Gallery kobe = FindGallery(withoutLists(SavedPageText("tmall-2017-nike-kobe.html")), u"https");
    const Addresses kobeThumbnails = {
        u"https://img.alicdn.com/bao/uploaded/i1/TB1GQI1QXXXXXbzaXXXXXXXXXXX_!!0-item_pic.jpg",
        u"https://img.alicdn.com/imgextra/i4/725704393/TB2gprCk4tmpuFjSZFqXXbHFpXa_!!725704393.jpg",
        u"https://img.alicdn.com/imgextra/i4/725704393/TB2fVzCk4tmpuFjSZFqXXbHFpXa_!!725704393.jpg",
        u"https://img.alicdn.com/imgextra/i4/725704393/TB2PSofk5pnpuFjSZFkXXc4ZpXa_!!725704393.jpg",
        u"https://img.alicdn.com/imgextra/i2/725704393/TB2Da7lkYBmpuFjSZFuXXaG_XXa_!!725704393.jpg"};
    EXPECT_EQ(kobe.pictures, kobeThumbnails);
    EXPECT_TRUE(kobe.options.empty());

    const Gallery iphone = FindGallery(withoutLists(SavedPageText("tmall-2020-iphone11-gbk.html")), u"https");
    EXPECT_EQ(iphone.pictures, kIphonePictures);
}

// The whole item as each real page holds it, read off the pages: the option lists' `dt`, `span`
// and `background:url(…)`, the pictures of the description's markup (lazy-loaded from
// data-ks-lazyload), the description's address, itemId and <title>.
struct RealItem {
    const char* file;
    std::u16string item;
    std::u16string title;
    std::size_t galleryPictures;
    std::vector<ItemOption> options;
    Addresses description;
    std::u16string descriptionAddress;
};

const std::vector<ItemOption> kIphoneColours = {
    {u"机身颜色", u"黑色",
     u"https://img.alicdn.com/imgextra/i1/1917047079/O1CN01aeFudA22AEJ9sojJP_!!2-item_pic.png"},
    {u"机身颜色", u"白色",
     u"https://img.alicdn.com/imgextra/i3/1917047079/O1CN01pC06ke22AEJ8IgFIr_!!2-item_pic.png"},
    {u"机身颜色", u"红色",
     u"https://img.alicdn.com/imgextra/i2/1917047079/O1CN01KyppMw22AEJAcsczH_!!2-item_pic.png"},
    {u"机身颜色", u"黄色",
     u"https://img.alicdn.com/imgextra/i3/1917047079/O1CN019UAAq022AEJ9AY42h_!!2-item_pic.png"},
    {u"机身颜色", u"绿色",
     u"https://img.alicdn.com/imgextra/i3/1917047079/O1CN01uqE1Gm22AEJ9snzam_!!2-item_pic.png"},
    {u"机身颜色", u"紫色",
     u"https://img.alicdn.com/imgextra/i2/1917047079/O1CN01PP4wv322AEJ9gGIkc_!!2-item_pic.png"},
};

// The description of the iPhone page: lazy-loaded pictures behind a placeholder in src; the two
// links before them, to other items, hold none.
const Addresses kIphoneDescription = {
    u"https://img.alicdn.com/imgextra/i3/2616970884/O1CN01Zp75Vq1IOugGap1ID_!!2616970884.jpg",
    u"https://img.alicdn.com/imgextra/i2/2616970884/O1CN01Dxk5ZI1IOugbTsKSS_!!2616970884.jpg",
    u"https://img.alicdn.com/imgextra/i3/2616970884/O1CN01V1xlL71IOugOAH051_!!2616970884.jpg",
};

const std::u16string kIphoneDescriptionAddress =
    u"https://descnew.taobao.com/i4/600/251/605258110430/TB1iwlabnM11u4jSZPx8quhcXla.desc"
    u"%7Cvar%5Edesc%3Bsign%5Ec128cfc683a27360464f3b943a484bd4%3Blang%5Egbk%3Bt%5E1594189090";

const std::u16string kIphoneTitle =
    u"【官网价直降】Apple/苹果 iPhone 11 4G全网通智能手机正品苏宁易购官方旗舰店苹果11";

TEST(GalleryRealPages, EachItemPageGivesItsWholeItem) {
    const RealItem pages[] = {
        // 6 colours of 6; the description's 21 pictures less the linked ones (other items, the
        // shop's banners) and the counting pixels behind a query, each once: 10.
        {"taobao-2017-amz-goggles.html",
         u"45383717461",
         u"AMZ小贝同款头盔镜片哈雷三扣式带框架复古风镜飞行盔多色泡泡镜",
         5,
         {{u"颜色分类", u"红色",
           u"https://gd2.alicdn.com/imgextra/i2/2300470837/TB2OE_obV_AQeBjSZFtXXbFBVXa_!!2300470837.jpg"},
          {u"颜色分类", u"黄色",
           u"https://gd4.alicdn.com/imgextra/i2/2300470837/TB2rzvqbVHzQeBjSZFuXXanUpXa_!!2300470837.jpg"},
          {u"颜色分类", u"透明",
           u"https://gd3.alicdn.com/imgextra/i1/2300470837/TB2NpvpbV_AQeBjSZFtXXbFBVXa_!!2300470837.jpg"},
          {u"颜色分类", u"镀银",
           u"https://gd2.alicdn.com/imgextra/i2/2300470837/TB2jhrnbV6AQeBjSZFIXXctXpXa_!!2300470837.jpg"},
          {u"颜色分类", u"橙色",
           u"https://gd3.alicdn.com/imgextra/i4/2300470837/TB2xh_ebVHzQeBjSZFOXXcM9FXa_!!2300470837.jpg"},
          {u"颜色分类", u"茶色",
           u"https://gd1.alicdn.com/imgextra/i4/2300470837/TB2bgcwcmKI.eBjy1zcXXXIOpXa_!!2300470837.jpg"}},
         {
             u"https://img.alicdn.com/imgextra/i2/TB24voxdXXXXXbCXpXXXXXXXXXX-350475995.png",
             u"https://img.alicdn.com/imgextra/i1/2300470837/TB2ml_ebVHzQeBjSZFOXXcM9FXa_!!2300470837.jpg",
             u"https://img.alicdn.com/imgextra/i4/2300470837/TB2dzW9aFPcZ1BjSZFlXXb3PVXa_!!2300470837.jpg",
             u"https://img.alicdn.com/imgextra/i4/2300470837/TB2lwDsoVXXXXctXXXXXXXXXXXX_!!2300470837.jpg",
             u"https://img.alicdn.com/imgextra/i1/2300470837/TB2E1ftb8LzQeBjSZFoXXc5gFXa_!!2300470837.jpg",
             u"https://img.alicdn.com/imgextra/i4/2300470837/TB2BKM7avbA11Bjy0FgXXXYEFXa_!!2300470837.jpg",
             u"https://img.alicdn.com/imgextra/i1/2300470837/TB2vVc4aBjC11BjSszdXXbGFpXa_!!2300470837.jpg",
             u"https://img.alicdn.com/imgextra/i1/2300470837/TB2jSjqb1nAQeBjSZFkXXaC5FXa_!!2300470837.jpg",
             u"https://img.alicdn.com/imgextra/i1/2300470837/TB2La32axvC11Bjy1zdXXXPcVXa_!!2300470837.jpg",
             u"https://img.alicdn.com/imgextra/i4/2300470837/TB2JrE3aCPA11Bjy0FaXXbucXXa_!!2300470837.jpg",
         },
         u"https://desc.alicdn.com/i2/450/830/45383717461/TB1LlFFRpXXXXc8XFXX8qtpFXlX.desc"
         u"%7Cvar%5Edesc%3Bsign%5Ee4872e325efb714501d3ad0ef9b2d42c%3Blang%5Egbk%3Bt%5E1495512189"},
        // Two colours with a picture; the package type has none. Its description had not loaded
        // ("描述加载中"), so only the address names it.
        {"taobao-2020-keyboard-case.html",
         u"562283240178",
         u"乳白亚克力外壳 60%键盘外壳 poker外壳无加强筋底壳透光外壳",
         5,
         {{u"颜色分类", u"glow in the dark",
           u"https://gd2.alicdn.com/imgextra/i3/134583372/TB2i3ONgJbJ8KJjy1zjXXaqapXa_!!134583372.jpg"},
          {u"颜色分类", u"clear",
           u"https://gd1.alicdn.com/imgextra/i3/134583372/TB2wxOqc2jM8KJjSZFsXXXdZpXa_!!134583372.jpg"}},
         {},
         u"https://descnew.taobao.com/i1/560/280/562283240178/TB1anp2zSf2gK0jSZFP8qtsopla.desc"
         u"%7Cvar%5Edesc%3Bsign%5E7c3a3b929433f6889231d494897cc7af%3Blang%5Egbk%3Bt%5E1592531667"},
        // The colours in the page's order (the script lists 黑/队红 first); the sizes have no
        // picture. httpsDescUrl, not descUrl.
        {"tmall-2017-nike-kobe.html",
         u"543520169712",
         u"Nike Kobe Mentality 3 科比曼巴精神3代男低帮篮球鞋 884445-500",
         5,
         {{u"颜色分类", u"庭蓝/紫蓝/铝蓝/海岸蓝",
           u"https://img.alicdn.com/bao/uploaded/i1/TB1nm08OVXXXXcGaXXXnxaS.XXX_100446.jpg"},
          {u"颜色分类", u"黑/队红/队红/白",
           u"https://img.alicdn.com/bao/uploaded/i4/TB1rRK9OVXXXXXPXFXX1DXrFFXX_093047.jpg"},
          {u"颜色分类", u"煤黑/黑/大学红/亮深红",
           u"https://img.alicdn.com/bao/uploaded/i6/TB1dBvTOVXXXXX.XFXXul1g.XXX_100146.jpg"},
          {u"颜色分类", u"深灰/黑/狼灰",
           u"https://img.alicdn.com/bao/uploaded/i1/TB1qbgoPpXXXXciXFXXJx_n_XXX_053256.jpg"},
          {u"颜色分类", u"激烈紫/黑/旅行黄/城市紫",
           u"https://img.alicdn.com/bao/uploaded/i2/TB14jsNPpXXXXX2XXXXHTYL_XXX_053453.jpg"},
          {u"颜色分类", u"队红/黑/大学红/白",
           u"https://img.alicdn.com/bao/uploaded/i1/TB1ncL9QXXXXXaJaXXX7zw78FXX_031117.jpg"}},
         {
             u"https://img.alicdn.com/imgextra/i3/725704393/TB2E6n9pVXXXXc_XXXXXXXXXXXX_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i3/725704393/TB2VfNTe9JjpuFjy0FdXXXmoFXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i3/725704393/TB2uIXeiblmpuFjSZFlXXbdQXXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i2/725704393/TB2W8dfihhmpuFjSZFyXXcLdFXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i1/725704393/TB2oKZ3hZtnpuFjSZFKXXalFFXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i4/725704393/TB22cxeihxmpuFjSZFNXXXrRXXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i1/725704393/TB2rllfihhmpuFjSZFyXXcLdFXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i3/725704393/TB2c73_h00opuFjSZFxXXaDNVXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i1/725704393/TB2DLk4h.lnpuFjSZFjXXXTaVXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i2/725704393/TB2gihvihlmpuFjSZPfXXc9iXXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i2/725704393/TB2SOHtgKJ8puFjy1XbXXagqVXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i2/725704393/TB2gSheihxmpuFjSZFNXXXrRXXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i2/725704393/TB2qBPOgH8kpuFjy0FcXXaUhpXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i3/725704393/TB2IyJsib4npuFjSZFmXXXl4FXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i2/725704393/TB29_nHgMFkpuFjSspnXXb4qFXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i3/725704393/TB2VtBeictnpuFjSZFvXXbcTpXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i1/725704393/TB2g7hkimFmpuFjSZFrXXayOXXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i4/725704393/TB2MS8mibxmpuFjSZJiXXXauVXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i2/725704393/TB25e8nibBmpuFjSZFuXXaG_XXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i2/725704393/TB2eNjIgHVkpuFjSspcXXbSMVXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i2/725704393/TB2ErDQgG8lpuFjy0FpXXaGrpXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i2/725704393/TB25BjBgMRkpuFjy1zeXXc.6FXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i1/725704393/TB2Mmr6gSJjpuFjy0FdXXXmoFXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i2/725704393/TB2pPYFgHXlpuFjy1zbXXb_qpXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i3/725704393/TB2liNWbrJmpuFjSZFBXXXaZXXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i3/725704393/TB2Nb0VbypnpuFjSZFkXXc4ZpXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i2/725704393/TB2QFUka3xlpuFjSszgXXcJdpXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i1/725704393/TB2T5FSbEhnpuFjSZFpXXcpuXXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i4/725704393/TB2jc9WbNBmpuFjSZFDXXXD8pXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i1/725704393/TB2WQiVbUhnpuFjSZFEXXX0PFXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i2/725704393/TB29hOTbOlnpuFjSZFgXXbi7FXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i3/725704393/TB20LuRbUlnpuFjSZFjXXXTaVXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i2/725704393/TB2ryeRbItnpuFjSZFKXXalFFXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i2/725704393/TB22U9WbNhmpuFjSZFyXXcLdFXa_!!725704393.jpg",
             u"https://img.alicdn.com/imgextra/i1/725704393/TB2XieKbJBopuFjSZPcXXc9EpXa_!!725704393.jpg",
         },
         u"https://desc.alicdn.com/i6/540/520/543520169712/TB1ypyZPVXXXXcDapXX8qtpFXlX.desc"
         u"%7Cvar%5Edesc%3Bsign%5E8d32d26394db7179072241d8ab50b1f4%3Blang%5Egbk%3Bt%5E1493255460"},
        {"tmall-2020-iphone11-utf8.html", u"605258110430", kIphoneTitle, 5, kIphoneColours,
         kIphoneDescription, kIphoneDescriptionAddress},
        {"tmall-2020-iphone11-gbk.html", u"605258110430", kIphoneTitle, 5, kIphoneColours, kIphoneDescription,
         kIphoneDescriptionAddress},
        // A search-results page: no item, and no sign-in page either.
        {"taobao-2011-search-results.html", u"", u"撞色连衣裙 冬_淘宝搜索", 0, {}, {}, u""},
    };
    for (const RealItem& page : pages) {
        SCOPED_TRACE(page.file);
        const std::u16string text = SavedPageText(page.file);
        const ItemPage item = ReadItemPage(text, u"https");
        EXPECT_EQ(Utf16ToUtf8(item.item), Utf16ToUtf8(page.item));
        EXPECT_EQ(Utf16ToUtf8(item.title), Utf16ToUtf8(page.title));
        EXPECT_EQ(item.gallery, FindGallery(text, u"https").pictures);
        EXPECT_EQ(item.gallery.size(), page.galleryPictures);
        EXPECT_EQ(Lines(item.options), Lines(page.options));
        EXPECT_EQ(item.description, page.description);
        EXPECT_EQ(Utf16ToUtf8(item.descriptionAddress), Utf16ToUtf8(page.descriptionAddress));
        EXPECT_FALSE(item.signInPage);
    }
}

// Fetched over http, the page's protocol-relative pictures keep that scheme; the description's
// address is https whatever the page came over.
TEST(GalleryRealPages, ItemOverHttpKeepsItsSchemeButNotTheDescriptionAddress) {
    const ItemPage item = ReadItemPage(SavedPageText("taobao-2017-amz-goggles.html"), u"http");
    ASSERT_EQ(item.options.size(), 6u);
    EXPECT_EQ(item.options[0].address,
              u"http://gd2.alicdn.com/imgextra/i2/2300470837/TB2OE_obV_AQeBjSZFtXXbFBVXa_!!2300470837.jpg");
    EXPECT_TRUE(item.descriptionAddress.starts_with(u"https://desc.alicdn.com/"));
}

// Without its option lists, the mall page falls back to the script's options, in the script's
// order and without names.
TEST(GalleryRealPages, OptionsWithoutTheirListsComeFromTheScript) {
    std::u16string text = SavedPageText("tmall-2020-iphone11-gbk.html");
    for (std::size_t at = text.find(u"tm-sale-prop"); at != std::u16string::npos;
         at = text.find(u"tm-sale-prop", at))
        text[at] = u'X';
    for (std::size_t at = text.find(u"tb-prop"); at != std::u16string::npos; at = text.find(u"tb-prop", at))
        text[at] = u'X';
    const ItemPage item = ReadItemPage(text, u"https");
    std::vector<ItemOption> expected;
    for (const std::u16string& address : kIphoneOptions)
        expected.push_back({u"", u"", address});
    EXPECT_EQ(Lines(item.options), Lines(expected));
}

// The whole item of the other shops' real pages, read from their script data: an excerpt of a
// 1688 offer page (window.context) and a whole AliExpress page in Hebrew (window.runParams).
TEST(GalleryRealPages, OfferAndAliExpressPagesGiveTheirWholeItem) {
    const std::u16string offer = u"https://cbu01.alicdn.com/img/ibank/";
    const std::u16string ae = u"https://ae01.alicdn.com/kf/";
    const std::u16string phone = u"/Apple-iPhone-SE-A9-Dual-Core-2GB-RAM-16.jpg";
    struct ShopItem {
        const char* file;
        Shop shop;
        std::u16string item;
        std::u16string title;
        Addresses gallery;
        std::vector<ItemOption> options;
        std::u16string descriptionAddress;
    };
    const auto offerPicture = [&](const char* name) {
        return offer + Utf8ToUtf16(name) + u"_!!2219010046420-0-cib.jpg";
    };
    const auto colour = [&](const char16_t* name, const char* picture) {
        return ItemOption{u"颜色", name, offerPicture(picture)};
    };
    const ShopItem pages[] = {
        // 13 gallery pictures, the last 8 of them the colours', which the options name.
        {"1688-2025-yoga-socks-excerpt.html",
         Shop::Alibaba1688,
         u"965495834905",
         u"专业瑜伽袜子女中筒袜防滑硅胶室内健身长筒袜普拉提女士运动棉袜",
         {offerPicture("O1CN013a8MTM1xIPpFu97Ae"), offerPicture("O1CN016MJc2c1xIPpFeCLOS"),
          offerPicture("O1CN01uYjtq91xIPpGOcHS5"), offerPicture("O1CN01Shf8xo1xIPpEILhQ2"),
          offerPicture("O1CN01Re5PCi1xIPpFuASJC"), offerPicture("O1CN01WyHfir1xIPpGyXGuy"),
          offerPicture("O1CN01Y4LMCd1xIPpFjbKoo"), offerPicture("O1CN01QScjfc1xIPpGyYgGv"),
          offerPicture("O1CN01x1RdGv1xIPpFeXtFg"), offerPicture("O1CN013n1T4I1xIPpFjbwKw"),
          offerPicture("O1CN011PVBDU1xIPp9wTKQj"), offerPicture("O1CN01K3v4IY1xIPpFqxjIn"),
          offerPicture("O1CN01XPE6Yf1xIPpFqyT2r")},
         {colour(u"白色", "O1CN01WyHfir1xIPpGyXGuy"), colour(u"黑色", "O1CN01Y4LMCd1xIPpFjbKoo"),
          colour(u"粉色", "O1CN01QScjfc1xIPpGyYgGv"), colour(u"浅紫", "O1CN01x1RdGv1xIPpFeXtFg"),
          colour(u"绿色", "O1CN013n1T4I1xIPpFjbwKw"), colour(u"浅灰", "O1CN011PVBDU1xIPp9wTKQj"),
          colour(u"深灰", "O1CN01K3v4IY1xIPpFqxjIn"), colour(u"米色", "O1CN01XPE6Yf1xIPpFqyT2r")},
         u"https://itemcdn.tmall.com/1688offer/icoss3467382834d6c537f06e19a9e2"},
        // The bundles (צרור) show no pictures; the colours (צבע) do, at 640x640 in the data.
        {"aliexpress-2020-iphone-se.html",
         Shop::AliExpress,
         u"32993251330",
         u"מקורי Apple iPhone SE סמארטפון נייד טלפון A9 Dual Core 2GB RAM 16/64GB ROM 4.0 ''12MP טביעות "
         u"אצבע 4G LTE Smartphone",
         {ae + u"HTB1.DiLM7voK1RjSZFDq6xY3pXam" + phone, ae + u"HTB1bB9MM9zqK1RjSZFpq6ykSXXa0" + phone,
          ae + u"HTB1KBSJM9zqK1RjSZFjq6zlCFXaH" + phone, ae + u"HTB1tIGJMYvpK1RjSZFqq6AXUVXaV" + phone,
          ae + u"HTB1I8SOMW6qK1RjSZFmq6x0PFXaN" + phone},
         {{u"צבע", u"Black", ae + u"HTB1Qc9HMYPpK1RjSZFFq6y5PpXaB" + phone},
          {u"צבע", u"Rose Gold", ae + u"HTB1j8qDM6DpK1RjSZFrq6y78VXa9" + phone},
          {u"צבע", u"Silver", ae + u"HTB199ePMVzqK1RjSZFCq6zbxVXaT" + phone},
          {u"צבע", u"Gold", ae + u"HTB1QB1KM3HqK1RjSZFgq6y7JXXaa" + phone}},
         u"https://aeproductsourcesite.alicdn.com/product/description/pc/v2/iw_IL/"
         u"desc.htm?productId=32993251330&key=H8eb77fd61297460f9dcaa23b983b056ea.zip&token="
         u"902e0a4c6415e8f18c7137924579e75e"},
    };
    for (const ShopItem& page : pages) {
        SCOPED_TRACE(page.file);
        const ItemPage item = ReadItemPage(SavedPageText(page.file), u"https");
        EXPECT_EQ(Utf16ToUtf8(ShopName(item.shop)), Utf16ToUtf8(ShopName(page.shop)));
        EXPECT_EQ(Utf16ToUtf8(item.item), Utf16ToUtf8(page.item));
        EXPECT_EQ(Utf16ToUtf8(item.title), Utf16ToUtf8(page.title));
        EXPECT_EQ(item.gallery, page.gallery);
        EXPECT_EQ(Lines(item.options), Lines(page.options));
        EXPECT_TRUE(item.description.empty()) << "the description is at its address only";
        EXPECT_EQ(Utf16ToUtf8(item.descriptionAddress), Utf16ToUtf8(page.descriptionAddress));
        EXPECT_EQ(Utf16ToUtf8(item.video), "");
        EXPECT_FALSE(item.signInPage);
    }
}

// The shop of every real item page, from its canonical link where it has one, else from its
// scripts and title; none of them names a video.
TEST(GalleryRealPages, EachItemPageNamesItsShop) {
    const std::pair<const char*, Shop> pages[] = {
        {"taobao-2017-amz-goggles.html", Shop::Taobao},
        {"taobao-2020-keyboard-case.html", Shop::Taobao},
        {"tmall-2017-nike-kobe.html", Shop::Tmall},
        {"tmall-2020-iphone11-utf8.html", Shop::Tmall},
        {"tmall-2020-iphone11-gbk.html", Shop::Tmall},
        {"1688-2025-yoga-socks-excerpt.html", Shop::Alibaba1688},
        {"aliexpress-2020-iphone-se.html", Shop::AliExpress},
    };
    for (const auto& [file, shop] : pages) {
        SCOPED_TRACE(file);
        const ItemPage item = ReadItemPage(SavedPageText(file), u"https");
        EXPECT_EQ(Utf16ToUtf8(ShopName(item.shop)), Utf16ToUtf8(ShopName(shop)));
        EXPECT_EQ(Utf16ToUtf8(item.video), "");
    }
}

}  // namespace
}  // namespace fotomanta
