#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "extract/ItemPage.h"
#include "run/GalleryRun.h"

namespace fotomanta {

// Which parts of an item a run takes besides its gallery.
struct ItemParts {
    bool options = false;
    bool description = false;
    // The item's main video, beside the gallery.
    bool video = false;
};

// An item page as loaded.
struct LoadedItem {
    ItemPage page;
    // Why the description could not be had ("the description of PAGE could not be read: …");
    // empty when it was read or not asked for.
    std::u16string descriptionFailure;
};

// Fetches the page (or reads the saved one), decodes it and reads it, by its address when fetched;
// the item id falls back to the address's id= parameter. With `parts.description` and no description picture
// on the page, fetches the description address the page names and reads its pictures; a failure there is kept
// in `descriptionFailure`, not raised. Raises Error when the page cannot be had, when it is the shop's
// sign-in page ("PAGE is the shop's sign-in page, …"), and when it lists no gallery
// ("no item gallery found: Fotomanta reads item pages of …").
// The messages name the page by its address, or by its path when saved. `beforeDescription`, when
// set, is given the page once it is read and before its description is fetched, so that a front
// end can ready the pictures' connections meanwhile.
LoadedItem LoadItem(HttpClient& http, const GalleryPageSource& source, ItemParts parts,
                    const std::function<void(const ItemPage&)>& beforeDescription = {});

// The item id of an address's query: the first `id=` whose value is an item id by IsItemId
// ("…item.htm?spm=a&id=605258110430" gives "605258110430"); empty when none is.
std::u16string ItemIdOfAddress(std::u16string_view address);

// The part of an item a picture belongs to.
enum class PicturePart { Gallery, Option, Description, Video };

// One picture of an item and where its file goes.
struct PlannedPicture {
    std::u16string address;
    // The folder inside the item's folder: empty for the item's folder itself, else one level
    // ("颜色分类", "详情"), by the name rule.
    std::u16string folder;
    // The file name before its extension ("1", "红色"), by the name rule, unique in its folder.
    std::u16string stem;
    // The part of the item it comes from.
    PicturePart part = PicturePart::Gallery;
    // An option's group and name as the page gives them; empty for the other parts.
    std::u16string group = {};
    std::u16string name = {};
    // Its number in the item: the gallery and the options without a group count on from 1, each
    // group's options from 1, the description's pictures from 1.
    std::int64_t number = 0;
};

// The folder of the description's pictures.
inline constexpr std::u16string_view kDescriptionFolder = u"详情";

// The files of an item: the gallery as 1, 2, … at the top; with `parts.options` the options by
// name in a folder per group (an empty name: the option's number in its group; a repeated one:
// "红色 (2)"), options without a group numbered after the gallery, a folder stepping aside from
// every other name at the top ("1.jpg (2)", "详情 (2)"); with `parts.description` the
// description as 详情/1, 2, ….
std::vector<PlannedPicture> PlanItemPictures(const ItemPage& page, ItemParts parts);

// The addresses of `pictures`, in their order.
std::vector<std::u16string> AddressesOf(const std::vector<PlannedPicture>& pictures);

// The files of the pictures `chosen` out of an item's plan (in its order), planned as
// PlanItemPictures plans an item of only them: each part, and each group, numbered 1, 2, … again.
// A chosen video (PlannedVideo) takes no place in the plan, which keeps its file's name free.
std::vector<PlannedPicture> PlanChosenPictures(const std::vector<PlannedPicture>& chosen);

// The item's main video as a planned file beside the gallery (主图视频.mp4, part Video), for a
// front end that offers it with the pictures; saved by SaveItemVideo, never by SaveItemPictures.
PlannedPicture PlannedVideo(const ItemPage& page);

// The folder name of an item in a list's run folder: "<item id> <title>" by the name rule;
// `fallback` when the page names neither.
std::u16string ItemFolderName(const ItemPage& page, std::u16string_view fallback);

// How the pictures of one item were saved.
struct SavedPictures {
    std::int32_t saved = 0;
    std::int32_t failed = 0;
};

// Saves `pictures` into `itemFolder` (which exists), each as its folder/stem plus the extension of
// its bytes' signature, making a picture's folder before its first file. Fetches one after another
// through `options.fetch` when it is set, else through `http`'s FetchMany, several at once where
// the client can: each picture is saved as soon as it has arrived whole, whatever the order; a
// picture named twice is read back from its first file. The observer's indexes are places in
// `pictures`, its paths full ones. A picture that fails is told
// and the run goes on; a folder or a file that cannot be written ends the run (Error), and so
// does the cancel signal (Cancelled) before a picture starts. `options.localTime` is not used.
SavedPictures SaveItemPictures(HttpClient& http, const std::vector<PlannedPicture>& pictures,
                               const std::u16string& itemFolder, const GalleryRunOptions& options = {});

// The file of the item's main video in the item's folder.
inline constexpr std::u16string_view kVideoFileName = u"主图视频.mp4";

// Saves the video at `address` as 主图视频.mp4 in `itemFolder` (which exists), its bytes passed to
// the disk as they arrive, never held whole. The file takes its name only when the answer is
// whole and is an MP4 (by its `ftyp` box); otherwise nothing is left. Raises Error with the reason.
void SaveItemVideo(HttpClient& http, const std::u16string& address, const std::u16string& itemFolder);

}  // namespace fotomanta
