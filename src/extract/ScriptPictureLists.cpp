#include "extract/ScriptPictureLists.h"

#include <optional>

#include "extract/GalleryText.h"
#include "extract/ScriptKeyedValues.h"
#include "extract/ScriptLiteralReader.h"

namespace fotomanta {
namespace {

// A key of an object literal: a string literal or a bare word.
std::optional<std::u16string> ReadKey(ScriptLiteralReader& reader, std::u16string_view text) {
    if (reader.Peek(u'"') || reader.Peek(u'\''))
        return reader.ReadString();
    const std::size_t start = reader.Position();
    if (!reader.SkipBareWord())
        return std::nullopt;
    return std::u16string(text.substr(start, reader.Position() - start));
}

// `{"key": [...], "key": "...", ...}`; a single string counts as a list of one.
std::optional<std::vector<PropertyPictures>> ReadPropertyObject(ScriptLiteralReader& reader,
                                                                std::u16string_view text) {
    if (!reader.Take(u'{'))
        return std::nullopt;
    std::vector<PropertyPictures> keys;
    for (;;) {
        if (reader.Take(u'}'))
            return keys;
        auto key = ReadKey(reader, text);
        if (!key || !reader.Take(u':'))
            return std::nullopt;
        PropertyPictures entry{std::move(*key), {}};
        if (reader.Peek(u'[')) {
            auto list = reader.ReadStringList();
            if (!list)
                return std::nullopt;
            entry.pictures = std::move(*list);
        } else {
            auto single = reader.ReadString();
            if (!single)
                return std::nullopt;
            entry.pictures.push_back(std::move(*single));
        }
        keys.push_back(std::move(entry));
        if (reader.Take(u'}'))
            return keys;
        if (!reader.Take(u','))
            return std::nullopt;
    }
}

}  // namespace

std::vector<ScriptList> FindAuctionImageLists(std::u16string_view pageText) {
    std::vector<ScriptList> lists;
    ForEachKeyedValue(pageText, u"auctionImages", [&](ScriptLiteralReader& reader) {
        if (auto list = reader.ReadStringList())
            lists.push_back(std::move(*list));
    });
    return lists;
}

std::vector<std::vector<PropertyPictures>> FindPropertyPictures(std::u16string_view pageText) {
    std::vector<std::vector<PropertyPictures>> objects;
    ForEachKeyedValue(pageText, u"propertyPics", [&](ScriptLiteralReader& reader) {
        if (auto object = ReadPropertyObject(reader, pageText))
            objects.push_back(std::move(*object));
    });
    return objects;
}

}  // namespace fotomanta
