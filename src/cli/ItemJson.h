#pragma once

#include <string>

#include "extract/ItemPage.h"

namespace fotomanta {

// One line of --json (JSON Lines) for an item page, with its line end: the keys page (as given),
// shop (null when not known), item, title, gallery, options (group, name, address), description and
// video (null when none), in that order, and description_error when `descriptionError` is not empty
// (the description is then empty); text as UTF-8, not \u escapes.
std::string ItemJsonLine(const std::string& page, const ItemPage& item, const std::string& descriptionError);

// The --json line of a page that failed: the keys page (as given) and error.
std::string FailedPageJsonLine(const std::string& page, const std::string& error);

}  // namespace fotomanta
