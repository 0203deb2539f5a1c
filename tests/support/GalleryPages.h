#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace fotomanta::test {

// A saved Taobao item page whose inline script lists `pictures` as its gallery, in that order.
inline std::string GalleryPage(const std::vector<std::string>& pictures) {
    std::string list;
    for (const std::string& picture : pictures)
        list += (list.empty() ? "\"" : ",\"") + picture + "\"";
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>宝贝</title></head><body>\n"
           "<script>\nvar g_config = {\n  idata: {\n    item: {\n      title: '宝贝',\n"
           "      auctionImages: [" +
           list + "]\n    }\n  }\n};\n</script>\n</body></html>\n";
}

// Picture bytes of each kind the gallery run knows by signature, `size` bytes long, filled from
// `seed`, so that no two pictures are alike.
inline std::string PictureBytes(const std::string& kind, std::size_t size, unsigned seed) {
    std::string head;
    if (kind == "jpg")
        head = std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11);
    else if (kind == "png")
        head = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    else if (kind == "gif")
        head = std::string("GIF89a\x01\0\x01\0\x80\0", 12);
    else if (kind == "webp")
        head = std::string("RIFF\x24\0\0\0WEBPVP8 ", 16);
    std::string bytes = head;
    unsigned state = seed * 2654435761u + 1;
    while (bytes.size() < size) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(state >> 16));
    }
    bytes.resize(std::max(size, head.size()));
    return bytes;
}

// An MP4 file's first box (its ftyp), then `size` bytes that stand for the film.
inline std::string Mp4Bytes(std::size_t size) {
    std::string bytes(
        "\x00\x00\x00\x18"
        "ftypisom\x00\x00\x02\x00isomiso2",
        24);
    std::mt19937 random(7);
    for (std::size_t i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>(random()));
    return bytes;
}

}  // namespace fotomanta::test
