#include <limits>
#include <map>
#include <set>

#include "common/ByteBuffer.h"
#include "common/Error.h"
#include "platform/CancelSignal.h"
#include "platform/CreateDirectory.h"
#include "platform/InOutError.h"
#include "platform/ReadWholeFile.h"
#include "platform/SaveToFile.h"
#include "run/ItemRun.h"
#include "run/PictureKind.h"
#include "run/RunFolder.h"

namespace fotomanta {
namespace {

// A picture's bytes fit the byte buffer.
constexpr std::int64_t kMostPictureBytes = std::numeric_limits<std::int32_t>::max();

// Empties the buffer, so that an answer without a body leaves nothing of the picture before.
void Empty(ByteBuffer& buffer) {
    buffer.SetPosition(0);
    buffer.SetSize(0);
}

// Makes `folder` once; a folder that is there already (a list's earlier run of the same name)
// is used as it is.
void MakeFolder(const std::u16string& folder, std::set<std::u16string>& made) {
    if (made.count(folder) != 0)
        return;
    if (const std::uint32_t refusal = CreateDirectory(folder); refusal != 0 && refusal != 183)
        throw Error(u"cannot create the folder " + folder + u": " + InOutError(refusal, folder).Message());
    made.insert(folder);
}

}  // namespace

SavedPictures SaveItemPictures(HttpClient& http, const std::vector<PlannedPicture>& pictures,
                               const std::u16string& itemFolder, const GalleryRunOptions& options) {
    GalleryObserver* observer = options.observer;
    SavedPictures result;
    std::set<std::u16string> made;
    // Where each picture went: a picture named twice (an option that the gallery shows too) is
    // read back from its file, not fetched again.
    std::map<std::u16string, std::u16string> savedAt;
    const auto started = [&](std::int32_t index) {
        if (options.cancel != nullptr)
            options.cancel->ThrowIfRaised();
        if (observer != nullptr)
            observer->PictureStarted(index);
    };
    // Saves picture `index` that has arrived whole, or tells why it failed.
    const auto ended = [&](std::int32_t index, const ByteBuffer& buffer, std::u16string failure) {
        const PlannedPicture& picture = pictures[static_cast<std::size_t>(index)];
        if (failure.empty()) {
            if (const std::u16string_view reason = NotAPictureReason(buffer.Bytes()); !reason.empty())
                failure = u"the answer is not a picture (" + std::u16string(reason) + u")";
        }
        if (!failure.empty()) {
            ++result.failed;
            if (observer != nullptr)
                observer->PictureFailed(index, failure);
            return;
        }
        // A group's folder is made with its first picture, so a group whose pictures all failed
        // leaves no empty folder behind.
        std::u16string folder = itemFolder;
        if (!picture.folder.empty()) {
            folder = PathInFolder(itemFolder, picture.folder);
            MakeFolder(folder, made);
        }
        const std::u16string path =
            PathInFolder(folder, picture.stem + PictureExtension(buffer.Bytes(), picture.address));
        if (observer != nullptr)
            observer->PictureFetched(index, path, buffer.Bytes());
        SaveToFile(buffer, path);
        savedAt.try_emplace(picture.address, path);
        ++result.saved;
        if (observer != nullptr)
            observer->PictureSaved(index, path, buffer.Bytes());
    };
    // Fetches picture `index` alone (or reads it back when its address was saved before) and
    // saves it. Only the picture's own failures are caught: a cancel, a full disk or no memory end
    // the run.
    ByteBuffer buffer;
    const auto fetchAlone = [&](std::int32_t index) {
        started(index);
        const PlannedPicture& picture = pictures[static_cast<std::size_t>(index)];
        std::u16string failure;
        try {
            Empty(buffer);
            const auto earlier = options.fetch ? savedAt.end() : savedAt.find(picture.address);
            if (earlier != savedAt.end())
                ReadWholeFile(earlier->second, u"the picture saved before", kMostPictureBytes, buffer);
            else if (options.fetch)
                options.fetch(index, picture.address, buffer);
            else
                http.FetchIntoBuffer(picture.address, buffer);
        } catch (const Error& error) {
            failure = error.Message();
        }
        ended(index, buffer, std::move(failure));
    };

    const auto count = static_cast<std::int32_t>(pictures.size());
    if ((options.fetch && !options.kept) || http.FetchesInTurn()) {
        for (std::int32_t index = 0; index < count; ++index)
            fetchAlone(index);
        return result;
    }
    // Several at once: each address once, each picture saved as soon as it has arrived whole; a
    // picture named again follows its first, read back from its file (or had from `fetch`). The
    // pictures that `fetch` has already come first.
    std::vector<std::u16string> addresses;
    std::vector<std::int32_t> firsts;               // the picture of each address
    std::vector<std::vector<std::int32_t>> others;  // the pictures that name it again
    std::map<std::u16string, std::size_t> places;
    for (std::int32_t index = 0; index < count; ++index) {
        const std::u16string& address = pictures[static_cast<std::size_t>(index)].address;
        if (options.kept && options.kept(address)) {
            fetchAlone(index);
            continue;
        }
        const auto [at, added] = places.try_emplace(address, addresses.size());
        if (added) {
            addresses.push_back(address);
            firsts.push_back(index);
            others.emplace_back();
        } else {
            others[at->second].push_back(index);
        }
    }
    std::set<std::int32_t> again;  // named again after a first that failed: fetched in their turn
    FetchHooks hooks;
    hooks.started = [&](std::int32_t place) { started(firsts[static_cast<std::size_t>(place)]); };
    hooks.ended = [&](std::int32_t place, ByteBuffer& body, const std::u16string& failure) {
        const auto at = static_cast<std::size_t>(place);
        if (failure.empty() && options.arrived)
            options.arrived(firsts[at], addresses[at], body);
        ended(firsts[at], body, failure);
        for (const std::int32_t index : others[at]) {
            if (savedAt.count(addresses[at]) != 0 || (options.kept && options.kept(addresses[at])))
                fetchAlone(index);
            else
                again.insert(index);
        }
    };
    http.FetchMany(addresses, hooks);
    for (const std::int32_t index : again)
        fetchAlone(index);
    return result;
}

}  // namespace fotomanta
