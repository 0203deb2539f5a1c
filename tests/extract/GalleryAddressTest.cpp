/*
 * Tests how a picture entry found in a page becomes a full web address, or none. Each table pairs
 * entries with the address expected, and ExpectAddresses runs them all under one scheme, which
 * entries starting with // take over. The first table is about size suffixes, the second about
 * which entries count as addresses at all, and the last test about the scheme itself.
 */
#include "extract/GalleryAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/Utf.h"

namespace fotomanta {
namespace {

// An `address` of nullopt means that the entry must be skipped.
struct AddressCase {
    std::u16string entry;
    std::optional<std::u16string> address;
};

void ExpectAddresses(std::initializer_list<AddressCase> cases, std::u16string_view scheme) {
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.entry));
        const std::optional<std::u16string> address = GalleryAddress(c.entry, scheme);
        // Fatal, since both optionals are read below only if they agree on having a value. It
        // leaves this function, so the table's remaining cases are not run after such a failure.
        ASSERT_EQ(address.has_value(), c.address.has_value()) << Utf16ToUtf8(address.value_or(u""));
        if (address) {
            // Compared as UTF-8 so that a failure prints readable text.
            EXPECT_EQ(Utf16ToUtf8(*address), Utf16ToUtf8(*c.address));
        }
    }
}

// A suffix starts at an underscore right behind a picture extension and itself ends in one. In
// b.jpg_50x50.jpg_.webp two of them go and b.jpg is left. b_50x50.jpg has no extension before the
// underscore and stays whole, as do endings in .txt or with a hyphen, as in _5-0. In
// b.jpg_x/c_1.jpg the match lies in a folder's name, so nothing is cut. A query behind the suffix
// is kept.
TEST(GalleryAddress, RemovesTheSizeSuffixesBehindThePicturesOwnExtension) {
    ExpectAddresses(
        {
            {u"//img.example/a/b.jpg_50x50.jpg", u"https://img.example/a/b.jpg"},
            {u"//img.example/a/b.jpg_60x60q90.jpg", u"https://img.example/a/b.jpg"},
            {u"//img.example/a/b.jpg_400x400.jpg", u"https://img.example/a/b.jpg"},
            {u"//img.example/a/b.jpg_.webp", u"https://img.example/a/b.jpg"},
            {u"//img.example/a/b.jpg_50x50.jpg_.webp", u"https://img.example/a/b.jpg"},
            {u"//img.example/a/b.png_400x400.jpg", u"https://img.example/a/b.png"},
            {u"//img.example/a/b.gif_60x60.jpg", u"https://img.example/a/b.gif"},
            {u"//img.example/a/b.webp_60x60.jpg", u"https://img.example/a/b.webp"},
            {u"//img.example/a/b.jpeg_q90.jpg", u"https://img.example/a/b.jpeg"},
            {u"//img.example/a/b.JPG_50x50.jpg", u"https://img.example/a/b.JPG"},
            {u"//img.example/a/b.jpg_50x50.jpg?t=1", u"https://img.example/a/b.jpg?t=1"},
            // Underscores of the file's own name stay.
            {u"//img.example/i1/TB1_x_!!0-item_pic.jpg_60x60q90.jpg",
             u"https://img.example/i1/TB1_x_!!0-item_pic.jpg"},
            {u"//img.example/a/TB2_050.jpg", u"https://img.example/a/TB2_050.jpg"},
            {u"//img.example/a/b_50x50.jpg", u"https://img.example/a/b_50x50.jpg"},
            {u"//img.example/a/b.jpg_50x50.txt", u"https://img.example/a/b.jpg_50x50.txt"},
            {u"//img.example/a/b.jpg_5-0.jpg", u"https://img.example/a/b.jpg_5-0.jpg"},
            {u"//img.example/b.jpg_x/c_1.jpg", u"https://img.example/b.jpg_x/c_1.jpg"},
        },
        u"https");
}

// White space around an entry is dropped, but inside it makes the entry invalid, also as U+3000 or
// U+0085. Quotes, angle brackets, NUL and half a surrogate pair do so too, while the complete pair
// of 𝄞 is kept. An entry with its own scheme keeps it, in lower case. The NUL case gives its
// length, 20, because the literal would otherwise end at the NUL and pass as a valid address.
TEST(GalleryAddress, KeepsHttpAndHttpsAddressesAndSkipsTheRest) {
    ExpectAddresses(
        {
            {u"//img.example/a.jpg", u"http://img.example/a.jpg"},
            {u"http://img.example/a.jpg", u"http://img.example/a.jpg"},
            {u"https://img.example/a.jpg", u"https://img.example/a.jpg"},
            {u"HTTPS://img.example/a.jpg", u"https://img.example/a.jpg"},
            {u"  \n//img.example/a.jpg\t ", u"http://img.example/a.jpg"},
            {u"https://img.example/图片/𝄞.jpg", u"https://img.example/图片/𝄞.jpg"},
            {u"data:image/gif;base64,R0lGODlhAQABAAAAACw=", std::nullopt},
            {u"javascript:alert(1)", std::nullopt},
            {u"file:///home/user/a.jpg", std::nullopt},
            {u"ftp://img.example/a.jpg", std::nullopt},
            {u"item_files/a.jpg", std::nullopt},
            {u"/a.jpg", std::nullopt},
            {u"http:/img.example/a.jpg", std::nullopt},
            {u"http:///a.jpg", std::nullopt},
            {u"//", std::nullopt},
            {u"https://", std::nullopt},
            {u"", std::nullopt},
            {u"商品预览图", std::nullopt},
            {u"//img.example/a b.jpg", std::nullopt},
            {u"//img.example/a\u3000b.jpg", std::nullopt},
            {u"//img.example/a\u0085b.jpg", std::nullopt},
            {std::u16string(u"//img.example/a\0.jpg", 20), std::nullopt},
            {u"//img.example/a\".jpg", std::nullopt},
            {u"//img.example/<a>.jpg", std::nullopt},
            {std::u16string{u'/', u'/', u'h', u'/', char16_t(0xD800), u'.', u'j'}, std::nullopt},
            {std::u16string{u'/', u'/', u'h', u'/', char16_t(0xDC00), u'.', u'j'}, std::nullopt},
        },
        u"http");
}

TEST(GalleryAddress, AnySchemeButHttpMakesProtocolRelativeHttps) {
    // The scheme is compared without case and written in lower case.
    EXPECT_EQ(GalleryAddress(u"//img.example/a.jpg", u"HTTP"), u"http://img.example/a.jpg");
    EXPECT_EQ(GalleryAddress(u"//img.example/a.jpg", u"https"), u"https://img.example/a.jpg");
    // A page opened from disk has the scheme file, which would not lead to the picture's host, so
    // https is used.
    EXPECT_EQ(GalleryAddress(u"//img.example/a.jpg", u"file"), u"https://img.example/a.jpg");
}

}  // namespace
}  // namespace fotomanta
