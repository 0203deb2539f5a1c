#include "extract/DescriptionPictures.h"

#include <array>

#include "extract/ClassNames.h"
#include "extract/DescriptionAnswer.h"
#include "extract/ElementSpans.h"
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

bool IsShopDescription(const HtmlTag& tag) {
    return HasId(tag, u"J_DivItemDesc");
}

bool IsTodaysDescription(const HtmlTag& tag) {
    return HasClassName(tag, u"desc-root");
}

bool IsDescriptionSection(const HtmlTag& tag) {
    return HasId(tag, u"description");
}

bool IsMallDescription(const HtmlTag& tag) {
    return tag.Is(u"div") && HasClassName(tag, u"ke-post");
}

// The mall's descriptions: each div.ke-post inside a #description.
std::vector<ElementSpan> MallDescriptions(std::u16string_view pageText) {
    std::vector<ElementSpan> inside;
    const std::vector<ElementSpan> sections = FindElements(pageText, u"description", IsDescriptionSection);
    if (sections.empty())
        return inside;
    // Both lists are in page order and the sections do not overlap: one pass over each.
    std::size_t section = 0;
    for (const ElementSpan& post : FindElements(pageText, u"ke-post", IsMallDescription)) {
        while (section < sections.size() && sections[section].end <= post.start)
            ++section;
        if (section == sections.size())
            break;
        if (post.start > sections[section].start)
            inside.push_back(post);
    }
    return inside;
}

}  // namespace

std::vector<std::u16string> FindDescriptionPictures(std::u16string_view html, std::u16string_view scheme) {
    UniqueAddresses pictures;
    AddPictures(html, 0, scheme, pictures);
    return pictures.Take();
}

std::vector<std::u16string> FindPageDescriptionPictures(std::u16string_view pageText,
                                                        std::u16string_view pageScheme) {
    const std::vector<ElementSpan> regions =
        OutermostSpans(OutermostSpans(FindElements(pageText, u"J_DivItemDesc", IsShopDescription),
                                      FindElements(pageText, u"desc-root", IsTodaysDescription)),
                       MallDescriptions(pageText));
    UniqueAddresses pictures;
    for (const ElementSpan& region : regions)
        AddPictures(pageText.substr(0, region.end), region.content, pageScheme, pictures);
    return pictures.Take();
}

}  // namespace fotomanta
