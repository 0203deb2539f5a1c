#include <algorithm>
#include <map>

#include "common/DecimalText.h"
#include "run/FileNameRule.h"
#include "run/ItemRun.h"
#include "run/UniqueNames.h"

namespace fotomanta {
namespace {

// The folder a group's options go to; a group name that the rule empties is "选项".
constexpr std::u16string_view kUnnamedGroup = u"选项";

// One group's folder and the names handed out in it.
struct GroupFolder {
    std::u16string folder;
    UniqueNames stems;
    std::int64_t options = 0;
};

}  // namespace

std::vector<PlannedPicture> PlanItemPictures(const ItemPage& page, ItemParts parts) {
    std::vector<PlannedPicture> plan;
    std::int64_t number = 0;
    for (const std::u16string& address : page.gallery) {
        ++number;
        plan.push_back({address, {}, DecimalText(number), PicturePart::Gallery, {}, {}, number});
    }

    // The description's folder is named first, so that a group of the same name steps aside.
    UniqueNames folders;
    const bool description = parts.description && !page.description.empty();
    if (description)
        folders.Take(kDescriptionFolder);
    // The video's file stands beside the gallery's, so a group's folder steps aside from it too.
    if (parts.video && !page.video.empty())
        folders.Take(kVideoFileName);
    // The files at the top keep their numbers whatever extension their bytes give them, so a
    // group's folder steps aside from all of them, those numbered after it on the page as well.
    const std::size_t ungrouped =
        parts.options
            ? static_cast<std::size_t>(std::count_if(page.options.begin(), page.options.end(),
                                                     [](const ItemOption& o) { return o.group.empty(); }))
            : 0;
    for (std::size_t stem = 1; stem <= page.gallery.size() + ungrouped; ++stem)
        folders.KeepForFile(DecimalText(static_cast<std::int64_t>(stem)));

    if (parts.options) {
        std::map<std::u16string, GroupFolder> groups;  // by the group's name as the page gives it
        for (const ItemOption& option : page.options) {
            if (option.group.empty()) {
                // A page that names its option pictures only in its script: numbered on.
                ++number;
                plan.push_back(
                    {option.address, {}, DecimalText(number), PicturePart::Option, {}, {}, number});
                continue;
            }
            auto [at, added] = groups.try_emplace(option.group);
            GroupFolder& group = at->second;
            if (added)
                group.folder = folders.Take(NameByRule(option.group, kUnnamedGroup));
            const std::u16string stem = NameByRule(option.name, DecimalText(++group.options));
            plan.push_back({option.address, group.folder, group.stems.Take(stem), PicturePart::Option,
                            option.group, option.name, group.options});
        }
    }

    if (description) {
        std::int64_t place = 0;
        for (const std::u16string& address : page.description) {
            ++place;
            plan.push_back({address,
                            std::u16string(kDescriptionFolder),
                            DecimalText(place),
                            PicturePart::Description,
                            {},
                            {},
                            place});
        }
    }
    return plan;
}

PlannedPicture PlannedVideo(const ItemPage& page) {
    const std::u16string_view name = kVideoFileName;
    return {page.video, {}, std::u16string(name.substr(0, name.rfind(u'.'))), PicturePart::Video, {}, {}, 1};
}

std::u16string ItemFolderName(const ItemPage& page, std::u16string_view fallback) {
    std::u16string name = page.item;
    if (!page.item.empty() && !page.title.empty())
        name += u' ';
    name += page.title;
    return NameByRule(name, fallback);
}

std::vector<std::u16string> AddressesOf(const std::vector<PlannedPicture>& pictures) {
    std::vector<std::u16string> addresses;
    addresses.reserve(pictures.size());
    for (const PlannedPicture& picture : pictures)
        addresses.push_back(picture.address);
    return addresses;
}

}  // namespace fotomanta
