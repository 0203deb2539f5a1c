#include "run/ItemListRun.h"

#include <algorithm>
#include <thread>

#include "common/Cancelled.h"
#include "common/DecimalText.h"
#include "common/Error.h"
#include "platform/CancelSignal.h"
#include "platform/CreateDirectory.h"
#include "platform/InOutError.h"
#include "run/GalleryRun.h"
#include "run/ItemRun.h"
#include "run/RunFolder.h"

namespace fotomanta {
namespace {

constexpr std::chrono::milliseconds kCancelStep{50};

// How an item is known across a list: by its id, which every address of it carries, else by the
// page as given.
std::u16string ItemKey(const ItemPage& item, std::u16string_view page) {
    return item.item.empty() ? u"page " + std::u16string(page) : u"item " + item.item;
}

}  // namespace

ItemListRun::ItemListRun(std::u16string saveFolder, std::function<TimeOfDay()> localTime)
    : m_saveFolder(std::move(saveFolder)), m_localTime(std::move(localTime)) {}

std::u16string ItemListRun::EarlierPage(const ItemPage& item, std::u16string_view page) const {
    const auto earlier = m_taken.find(ItemKey(item, page));
    return earlier == m_taken.end() ? std::u16string() : earlier->second;
}

std::u16string ItemListRun::CreateItemFolder(const ItemPage& item, std::u16string_view page,
                                             std::int32_t number) {
    if (m_runFolder.empty())
        m_runFolder = CreateGalleryRunFolder(m_saveFolder, m_localTime);
    const std::u16string name = m_folderNames.Take(ItemFolderName(item, u"page " + DecimalText(number)));
    const std::u16string folder = PathInFolder(m_runFolder, name);
    if (const std::uint32_t refusal = CreateDirectory(folder); refusal != 0)
        throw Error(u"cannot create the item folder " + folder + u": " +
                    InOutError(refusal, folder).Message());
    m_taken.emplace(ItemKey(item, page), std::u16string(page));
    return folder;
}

void WaitBetweenPages(std::chrono::milliseconds pause, const CancelSignal* cancel) {
    const auto end = std::chrono::steady_clock::now() + pause;
    for (;;) {
        if (cancel != nullptr)
            cancel->ThrowIfRaised();
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return;
        // In short steps, so that a cancel is met within a blink.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, kCancelStep));
    }
}

}  // namespace fotomanta
