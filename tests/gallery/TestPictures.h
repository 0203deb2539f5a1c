#pragma once

#include <QByteArray>
#include <QColor>
#include <string>
#include <vector>

namespace fotomanta::test {

// Picture files made in the test: a `width` × `height` picture in `format` ("JPEG", "PNG",
// "GIF" where Qt writes it), filled with `colour` and a stripe so that no two are alike.
std::string PictureBytes(const char* format, int width, int height, QColor colour);

// A saved Taobao item page whose g_config lists `pictures` as its gallery, as the shop's pages do.
std::string SavedPageListing(const std::vector<std::string>& pictures);

}  // namespace fotomanta::test
