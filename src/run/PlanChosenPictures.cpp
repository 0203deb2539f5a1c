#include "run/ItemRun.h"

namespace fotomanta {

std::vector<PlannedPicture> PlanChosenPictures(const std::vector<PlannedPicture>& chosen) {
    ItemPage page;
    ItemParts parts{true, true};
    for (const PlannedPicture& picture : chosen) {
        switch (picture.part) {
            case PicturePart::Gallery:
                page.gallery.push_back(picture.address);
                break;
            case PicturePart::Option:
                page.options.push_back({picture.group, picture.name, picture.address});
                break;
            case PicturePart::Description:
                page.description.push_back(picture.address);
                break;
            case PicturePart::Video:
                page.video = picture.address;
                parts.video = true;
                break;
        }
    }
    return PlanItemPictures(page, parts);
}

}  // namespace fotomanta
