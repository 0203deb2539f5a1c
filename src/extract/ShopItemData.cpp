#include "extract/ShopItemData.h"

#include <algorithm>
#include <unordered_set>

#include "common/Utf.h"
#include "extract/GalleryAddress.h"
#include "extract/ItemScriptFacts.h"
#include "extract/PlainText.h"
#include "extract/UniqueAddresses.h"

namespace fotomanta {
namespace {

std::optional<std::u16string> PictureOf(const ScriptJson& entry, std::u16string_view pageScheme,
                                        PictureReduction reduce) {
    if (!entry.is_string())
        return std::nullopt;
    auto address = GalleryAddress(Utf8ToUtf16(entry.get_ref<const std::string&>()), pageScheme);
    if (address && reduce != nullptr)
        address = reduce(*address);
    return address;
}

// The group of one entry of a list of groups, appended to `options`.
void AddGroup(const ScriptJson& group, const OptionKeys& keys, std::u16string_view pageScheme,
              PictureReduction reduce, std::unordered_set<std::u16string>& seen,
              std::vector<ItemOption>& options) {
    if (!group.is_object())
        return;
    const auto values = group.find(keys.values);
    if (values == group.end() || !values->is_array())
        return;
    const auto groupName = group.find(keys.group);
    const std::u16string name = groupName == group.end() ? std::u16string() : PlainText(JsonText(*groupName));
    for (const ScriptJson& value : *values) {
        if (!value.is_object())
            continue;
        const auto picture = value.find(keys.picture);
        if (picture == value.end())
            continue;
        auto address = PictureOf(*picture, pageScheme, reduce);
        if (!address || !seen.insert(*address).second)
            continue;
        const auto valueName = value.find(keys.name);
        options.push_back({name,
                           valueName == value.end() ? std::u16string() : PlainText(JsonText(*valueName)),
                           std::move(*address)});
    }
}

}  // namespace

std::vector<ScriptJson> AssignedObject(std::u16string_view pageText, std::u16string_view name,
                                       std::span<const std::string_view> keys) {
    const std::size_t from = AssignedValue(pageText, name);
    if (from == std::u16string_view::npos || pageText[from] != u'{')
        return {};
    return ReadScriptJson(pageText, from, ScriptValueEnd(pageText, from), keys);
}

std::vector<std::u16string> NamedPictures(const std::vector<ScriptJson>& json, std::string_view key,
                                          std::u16string_view pageScheme, PictureReduction reduce) {
    UniqueAddresses pictures;
    for (const ScriptJson& piece : json) {
        ForEachNamed(piece, key, [&](const ScriptJson& list) {
            if (!pictures.Empty())
                return;
            if (list.is_array()) {
                for (const ScriptJson& entry : list) {
                    if (auto address = PictureOf(entry, pageScheme, reduce))
                        pictures.Add(std::move(*address));
                }
            } else if (auto address = PictureOf(list, pageScheme, reduce)) {
                pictures.Add(std::move(*address));
            }
        });
    }
    return pictures.Take();
}

std::u16string NamedAddress(const std::vector<ScriptJson>& json, std::string_view key) {
    std::u16string found;
    for (const ScriptJson& piece : json) {
        ForEachNamed(piece, key, [&](const ScriptJson& value) {
            if (!found.empty() || !value.is_string())
                return;
            found = ScriptAddress(Utf8ToUtf16(value.get_ref<const std::string&>()));
        });
    }
    return found;
}

std::vector<ItemOption> NamedOptions(const std::vector<ScriptJson>& json, const OptionKeys& keys,
                                     std::u16string_view pageScheme, PictureReduction reduce) {
    std::vector<ItemOption> options;
    bool listed = false;
    std::unordered_set<std::u16string> seen;
    for (const ScriptJson& piece : json) {
        ForEachNamed(piece, keys.groups, [&](const ScriptJson& groups) {
            if (listed || !groups.is_array() || groups.empty())
                return;
            listed = true;
            for (const ScriptJson& group : groups)
                AddGroup(group, keys, pageScheme, reduce, seen, options);
        });
    }
    return options;
}

std::u16string NamedId(const std::vector<ScriptJson>& json, std::string_view key) {
    std::u16string id;
    for (const ScriptJson& piece : json) {
        ForEachNamed(piece, key, [&](const ScriptJson& value) {
            if (!id.empty())
                return;
            if (std::u16string text = JsonText(value); IsItemId(text))
                id = std::move(text);
        });
    }
    return id;
}

}  // namespace fotomanta
