#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/ByteBuffer.h"
#include "platform/LocalTime.h"
#include "web/HttpClient.h"

namespace fotomanta {

class CancelSignal;

// Where the page of a gallery run comes from.
struct GalleryPageSource {
    enum class Kind { Address, SavedPage, GivenPage };
    Kind kind = Kind::Address;
    // Address: the http:// or https:// address as given; GivenPage: the address the page was
    // read from, which names it and gives its scheme.
    std::u16string address;
    // SavedPage: the path of the page saved from a browser.
    std::u16string path;
    // GivenPage: the page's markup as UTF-8, handed over in memory (a browser's rendered page).
    std::string html = {};
};

// Reads PAGE as a user gives it: an http:// or https:// address, a file:// address, or a path.
// Raises Error with the reason in words for another scheme, a path that does not exist, a
// folder, or a file that cannot be read; nothing is sent.
GalleryPageSource ParseGalleryPage(std::u16string_view page);

// What a front end learns of a gallery run as it goes; every call comes from the run's thread.
class GalleryObserver {
public:
    virtual ~GalleryObserver() = default;

    // The run folder has been created.
    virtual void RunFolderCreated(const std::u16string& runFolder) = 0;
    // Picture `index` (from 0) is being fetched.
    virtual void PictureStarted(std::int32_t index) = 0;
    // Picture `index` has arrived whole as `bytes`, and its file `path` is about to be written.
    virtual void PictureFetched(std::int32_t index, const std::u16string& path,
                                std::span<const std::uint8_t> bytes) = 0;
    // Picture `index` is saved whole as `path`.
    virtual void PictureSaved(std::int32_t index, const std::u16string& path,
                              std::span<const std::uint8_t> bytes) = 0;
    // Picture `index` failed with `message`; no file is left for it, and the run goes on.
    virtual void PictureFailed(std::int32_t index, const std::u16string& message) = 0;

protected:
    GalleryObserver() = default;
    GalleryObserver(const GalleryObserver&) = default;
    GalleryObserver& operator=(const GalleryObserver&) = default;
};

// What the front end may change about a gallery run.
struct GalleryRunOptions {
    // The clock that gives the run folder its time stamp.
    std::function<TimeOfDay()> localTime = LocalTime;
    // Told of each step; may be null.
    GalleryObserver* observer = nullptr;
    // Checked between pictures (network waits watch it through the client); may be null.
    const CancelSignal* cancel = nullptr;
    // Fetches picture `index` (from 0) at `address` into the empty buffer `into`, raising Error
    // when it fails; empty: the client's FetchMany. A window hands over bytes it has already.
    std::function<void(std::int32_t index, const std::u16string& address, ByteBuffer& into)> fetch;
    // With `fetch`: true when `fetch` has the picture at `address` without the network (a window's
    // store). Those pictures are saved first, in their order; the rest go through the client's
    // FetchMany, each told to `arrived` as it comes whole. Empty: `fetch` gives every picture.
    std::function<bool(const std::u16string& address)> kept;
    // Picture `index` at `address` has come whole as `body`, and is about to be saved.
    std::function<void(std::int32_t index, const std::u16string& address, const ByteBuffer& body)> arrived;
};

// Creates a new run folder "主图hh-mm-ss" inside `saveFolder`, stamped by `localTime`; when a run
// of the same second has it, "主图hh-mm-ss (2)", "(3)", …. Gives its path; raises Error saying in
// words what stands in the way.
std::u16string CreateGalleryRunFolder(const std::u16string& saveFolder,
                                      const std::function<TimeOfDay()>& localTime);

}  // namespace fotomanta
