// The gallery of each real shop page, from its bytes as a browser saved them: decoded as the gallery
// mode decodes a saved page, then searched. The addresses are the pages' own lists, read off the
// pages (auctionImages in g_config, the "default" key of propertyPics in TShop.Setup).
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "common/Utf.h"
#include "extract/FindGallery.h"
#include "support/Fixture.h"
#include "web/HtmlPageDecoding.h"

namespace fotomanta {
namespace {

using Addresses = std::vector<std::u16string>;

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

}  // namespace
}  // namespace fotomanta
