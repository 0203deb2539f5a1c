#include "extract/DescriptionPictures.h"

#include <array>

#include "extract/DescriptionAnswer.h"
#include "extract/GalleryAddress.h"
#include "extract/HtmlEntities.h"
#include "extract/UniqueAddresses.h"

namespace fotomanta {
namespace {

// Where a lazy-loading description keeps a picture, before `src`, which then holds a placeholder.
constexpr std::array<std::u16string_view, 3> kPictureAttributes{u"data-ks-lazyload", u"data-src", u"src"};

std::u16string_view PictureAttribute(const HtmlTag& img) {
    for (const std::u16string_view name : kPictureAttributes) {
        if (const auto value = img.Attribute(name); value && !value->empty())
            return *value;
    }
    return {};
}

// Adds the pictures of the markup from `from` to the end of `text` to `pictures`.
void AddPictures(std::u16string_view text, std::size_t from, std::u16string_view scheme,
                 UniqueAddresses& pictures) {
    HtmlTagReader reader(text, from);
    HtmlTag tag;
    // A picture inside a link leads to another item or the shop's pages: not the description's own.
    bool inLink = false;
    while (reader.Next(tag)) {
        if (tag.Is(u"a")) {
            inLink = !tag.closing && !tag.selfClosing;
            continue;
        }
        if (inLink || tag.closing || !tag.Is(u"img"))
            continue;
        auto address = GalleryAddress(DecodeHtmlEntities(PictureAttribute(tag)), scheme);
        // A query marks the decorations' counting pixels and the shop's banners.
        if (address && address->find(u'?') == std::u16string::npos)
            pictures.Add(std::move(*address));
    }
}

}  // namespace

std::vector<std::u16string> FindDescriptionPictures(std::u16string_view html, std::u16string_view scheme) {
    UniqueAddresses pictures;
    AddPictures(html, 0, scheme, pictures);
    return pictures.Take();
}

std::vector<std::u16string> ReadPageDescriptionPictures(std::u16string_view pageText,
                                                        const std::vector<ElementSpan>& descriptions,
                                                        std::u16string_view pageScheme) {
    UniqueAddresses pictures;
    for (const ElementSpan& description : descriptions)
        AddPictures(pageText.substr(0, description.end), description.content, pageScheme, pictures);
    return pictures.Take();
}

}  // namespace fotomanta
