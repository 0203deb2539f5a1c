#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "extract/ItemPage.h"
#include "platform/LocalTime.h"
#include "run/UniqueNames.h"

namespace fotomanta {

class CancelSignal;

// The folders of a run over a list of pages: one run folder "主图hh-mm-ss" inside the save folder,
// made with the first item, holding one folder per item, "<item id> <title>". Knows which items it
// has taken, so that an item named twice is saved once. A front end drives it page by page:
// LoadItem, EarlierPage, CreateItemFolder, PlanItemPictures, SaveItemPictures.
class ItemListRun {
public:
    ItemListRun(std::u16string saveFolder, std::function<TimeOfDay()> localTime = LocalTime);

    // The run folder; empty until the first item folder is made.
    const std::u16string& RunFolder() const { return m_runFolder; }
    // The page (as given) that took the same item earlier in this run; empty when none did. An item
    // is known by its id, else by its page.
    std::u16string EarlierPage(const ItemPage& item, std::u16string_view page) const;
    // Takes the item for `page` (number `number` of the list, from 1), making the run folder
    // first when it is not there yet, and creates its folder; gives the folder's path. Raises Error
    // when a folder cannot be made, in words.
    std::u16string CreateItemFolder(const ItemPage& item, std::u16string_view page, std::int32_t number);

private:
    std::u16string m_saveFolder;
    std::function<TimeOfDay()> m_localTime;
    std::u16string m_runFolder;
    UniqueNames m_folderNames;
    std::map<std::u16string, std::u16string> m_taken;  // item key → page
};

// Waits `pause` between two fetched pages; ends at once with Cancelled when `cancel` is raised
// (it may be null).
void WaitBetweenPages(std::chrono::milliseconds pause, const CancelSignal* cancel);

}  // namespace fotomanta
