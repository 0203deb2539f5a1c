#include "run/ItemRun.h"

namespace fotomanta {

std::vector<PlannedPicture> PlanChosenPictures(const std::vector<PlannedPicture>& chosen) {
    ItemPage page;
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
        }
    }
    return PlanItemPictures(page, ItemParts{true, true});
}

}  // namespace fotomanta
