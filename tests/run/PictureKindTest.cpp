#include <gtest/gtest.h>

#include <string>

#include "common/Utf.h"
#include "run/PictureKind.h"

namespace fotomanta {
namespace {

using namespace std::string_literals;

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(PictureKind, ExtensionComesFromTheSignatureElseTheAddress) {
    struct Case {
        std::string bytes;
        std::u16string address;
        std::u16string extension;
    };
    const Case cases[] = {
        {"\xFF\xD8\xFF\xDB", u"http://a/x.png", u".jpg"},
        {"\x89PNG\r\n\x1A\n", u"http://a/x.jpg", u".png"},
        {"GIF87a..", u"http://a/x", u".gif"},
        {"GIF89a..", u"http://a/x", u".gif"},
        {"RIFF\x10\0\0\0WEBPVP8L"s, u"http://a/x.jpg", u".webp"},
        // Almost a signature is none: the address decides.
        {"RIFF\x10\0\0\0WAVEfmt "s, u"http://a/x.wav", u".wav"},
        {"\x89PNG", u"http://a/x.Tiff?v=1#a.b", u".tiff"},
        {"\x01\x02", u"http://a/x", u".jpg"},
        {"\x01\x02", u"http://a.b/", u".jpg"},
        {"\x01\x02", u"http://img.example", u".jpg"},
        {"\x01\x02", u"http://a/x.", u".jpg"},
        {"\x01\x02", u"http://a/x.jpg_400x400", u".jpg"},
        {"\x01\x02", u"http://a/x.ab-c", u".jpg"},
        {"\x01\x02", u"http://a/x.avif", u".avif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.address));
        EXPECT_EQ(Utf16ToUtf8(PictureExtension(Bytes(c.bytes), c.address)), Utf16ToUtf8(c.extension));
    }
}

TEST(PictureKind, TextAndMarkupAreNoPictures) {
    struct Case {
        std::string bytes;
        std::u16string reason;
    };
    const Case cases[] = {
        {"", u"an empty body"},
        {"<html><body>login</body></html>", u"a web page"},
        {"\xEF\xBB\xBF \r\n\t<!DOCTYPE html>", u"a web page"},
        {"{\"error\":\"forbidden\"}", u"text"},
        // GBK text is text too.
        {"\xB5\xC7\xC2\xBC", u"text"},
        {"\xFF\xD8\xFF<html>", u""},
        {std::string("BM\x36\0\0\0", 6), u""},
        {std::string(2000, 'a') + '\0', u"text"},
        {std::string(1000, 'a') + '\x01', u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 20));
        EXPECT_EQ(Utf16ToUtf8(NotAPictureReason(Bytes(c.bytes))), Utf16ToUtf8(c.reason));
    }
}

}  // namespace
}  // namespace fotomanta
