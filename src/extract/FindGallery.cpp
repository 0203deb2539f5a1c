#include "extract/FindGallery.h"

#include "extract/GalleryAddress.h"
#include "extract/GalleryThumbnails.h"
#include "extract/ScriptPictureLists.h"
#include "extract/UniqueAddresses.h"

namespace fotomanta {
namespace {

// The addresses of a script list that are pictures, made full size.
UniqueAddresses PicturesOf(const ScriptList& list, std::u16string_view pageScheme) {
    UniqueAddresses pictures;
    for (const std::u16string& entry : list) {
        if (auto address = GalleryAddress(entry, pageScheme))
            pictures.Add(std::move(*address));
    }
    return pictures;
}

const ScriptList* DefaultList(const std::vector<PropertyPictures>& object) {
    for (const PropertyPictures& key : object) {
        if (key.key == u"default")
            return &key.pictures;
    }
    return nullptr;
}

// The first of the page's own lists that names a picture: Taobao's auctionImages, else the
// "default" key of Tmall's propertyPics. The thumbnails come only after both.
UniqueAddresses MainPictures(const std::vector<ScriptList>& auctionImages,
                             const std::vector<std::vector<PropertyPictures>>& propertyPics,
                             std::u16string_view pageText, std::u16string_view pageScheme) {
    for (const ScriptList& list : auctionImages) {
        UniqueAddresses pictures = PicturesOf(list, pageScheme);
        if (!pictures.Empty())
            return pictures;
    }
    for (const std::vector<PropertyPictures>& object : propertyPics) {
        if (const ScriptList* list = DefaultList(object)) {
            UniqueAddresses pictures = PicturesOf(*list, pageScheme);
            if (!pictures.Empty())
                return pictures;
        }
    }
    UniqueAddresses pictures;
    for (const ThumbnailSource& thumbnail : FindGalleryThumbnails(pageText)) {
        // A lazy-loading page keeps the picture in data-src and a placeholder in src.
        auto address = GalleryAddress(thumbnail.dataSrc, pageScheme);
        if (!address)
            address = GalleryAddress(thumbnail.src, pageScheme);
        if (address)
            pictures.Add(std::move(*address));
    }
    return pictures;
}

}  // namespace

Gallery FindGallery(std::u16string_view pageText, std::u16string_view pageScheme) {
    const std::vector<ScriptList> auctionImages = FindAuctionImageLists(pageText);
    const std::vector<std::vector<PropertyPictures>> propertyPics = FindPropertyPictures(pageText);
    UniqueAddresses pictures = MainPictures(auctionImages, propertyPics, pageText, pageScheme);
    if (pictures.Empty())
        return {};  // options without a gallery make no gallery

    // The options come from the first propertyPics object that has any besides "default".
    UniqueAddresses options;
    for (const std::vector<PropertyPictures>& object : propertyPics) {
        for (const PropertyPictures& key : object) {
            if (key.key == u"default")
                continue;
            for (const std::u16string& entry : key.pictures) {
                if (auto address = GalleryAddress(entry, pageScheme))
                    options.Add(std::move(*address), &pictures);
            }
        }
        if (!options.Empty())
            break;
    }
    return {pictures.Take(), options.Take()};
}

}  // namespace fotomanta
