#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "extract/ItemPage.h"
#include "extract/ScriptJson.h"

namespace fotomanta {

// Reading an item's parts out of a shop's script data, as 1688's and AliExpress's finders do.

// A shop's own step from a picture address (already without the usual size suffixes) to its full size.
using PictureReduction = std::u16string (*)(std::u16string_view address);

// The JSON of the object literal assigned to `name` (`name = {…}`), of it the values under `keys`
// (as ReadScriptJson keeps them); none when the page assigns none.
std::vector<ScriptJson> AssignedObject(std::u16string_view pageText, std::u16string_view name,
                                       std::span<const std::string_view> keys);

// The pictures of the first non-empty list (or single string) that an object of `json` names `key`:
// full size by GalleryAddress and then `reduce`, in order, each once.
std::vector<std::u16string> NamedPictures(const std::vector<ScriptJson>& json, std::string_view key,
                                          std::u16string_view pageScheme, PictureReduction reduce);

// The first address that an object of `json` names `key`, made absolute (protocol-relative as
// https); empty when none is an http or https address.
std::u16string NamedAddress(const std::vector<ScriptJson>& json, std::string_view key);

// The names under which a shop's data lists its option groups.
struct OptionKeys {
    // The list of groups.
    std::string_view groups;
    // A group's name.
    std::string_view group;
    // A group's list of values.
    std::string_view values;
    // A value's name.
    std::string_view name;
    // A value's picture.
    std::string_view picture;
};

// The options of the first non-empty list of groups that an object of `json` names `keys.groups`,
// in order, their names as PlainText gives them: values without a picture left out, pictures full size
// (GalleryAddress, then `reduce`), each picture once.
std::vector<ItemOption> NamedOptions(const std::vector<ScriptJson>& json, const OptionKeys& keys,
                                     std::u16string_view pageScheme, PictureReduction reduce);

// The number that an object of `json` names `key` (a number, or a string of digits); empty when none.
std::u16string NamedId(const std::vector<ScriptJson>& json, std::string_view key);

}  // namespace fotomanta
