#include "extract/GalleryThumbnails.h"

#include <array>
#include <cstddef>

#include "common/AsciiCase.h"
#include "extract/ClassNames.h"
#include "extract/GalleryText.h"
#include "extract/HtmlEntities.h"
#include "extract/HtmlTagReader.h"
#include "extract/UnitSearch.h"

namespace fotomanta {
namespace {

// The class prefixes of the gallery in pages built from CSS modules (the rest of the name is a hash).
constexpr std::array<std::u16string_view, 2> kGalleryClassPrefixes{u"PicGallery--", u"thumbnailPic--"};

bool HasGalleryClass(const HtmlTag& tag) {
    const auto classes = tag.Attribute(u"class");
    return classes && AnyClassName(*classes, [](std::u16string_view name) {
               for (const std::u16string_view prefix : kGalleryClassPrefixes) {
                   if (name.starts_with(prefix))
                       return true;
               }
               return false;
           });
}

bool IsThumbnailList(const HtmlTag& tag) {
    return tag.Is(u"ul") && HasId(tag, u"J_UlThumb");
}

ThumbnailSource SourceOf(const HtmlTag& img) {
    const auto dataSrc = img.Attribute(u"data-src");
    const auto src = img.Attribute(u"src");
    return {dataSrc ? DecodeHtmlEntities(*dataSrc) : std::u16string(),
            src ? DecodeHtmlEntities(*src) : std::u16string()};
}

}  // namespace

std::vector<ThumbnailSource> FindGalleryThumbnails(std::u16string_view pageText) {
    std::vector<ThumbnailSource> thumbnails;
    // Reading every tag costs more than looking for the names a gallery needs, on any page.
    if (FindWord(pageText, u"J_UlThumb", 0) == std::u16string_view::npos &&
        FindWord(pageText, kGalleryClassPrefixes[0], 0) == std::u16string_view::npos &&
        FindWord(pageText, kGalleryClassPrefixes[1], 0) == std::u16string_view::npos)
        return thumbnails;
    HtmlTagReader reader(pageText);
    HtmlTag tag;
    // The gallery element being read: its name, and how many elements of that name are open in it.
    std::u16string_view galleryName;
    std::size_t depth = 0;
    while (reader.Next(tag)) {
        if (depth == 0) {
            if (tag.closing || (!IsThumbnailList(tag) && !HasGalleryClass(tag)))
                continue;
            if (tag.Is(u"img")) {
                thumbnails.push_back(SourceOf(tag));
            } else if (!tag.selfClosing) {
                galleryName = tag.name;
                depth = 1;
            }
            continue;
        }
        if (EqualsIgnoringAsciiCase(tag.name, galleryName)) {
            if (tag.closing)
                --depth;
            else if (!tag.selfClosing)
                ++depth;
        } else if (!tag.closing && tag.Is(u"img")) {
            thumbnails.push_back(SourceOf(tag));
        }
    }
    return thumbnails;
}

}  // namespace fotomanta
