#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fotomanta {

// What a front end may learn of a run as it goes, beside the progress bar's values (which are no
// picture counts); every call comes from the run's own thread. The window does not need it.
class RunObserver {
public:
    virtual ~RunObserver() = default;

    // The item page has arrived: `length` UTF-16 code units of text.
    virtual void PageFetched(std::size_t length) = 0;
    // The extraction found `count` picture addresses.
    virtual void LinksFound(std::int32_t count) = 0;
    // The run folder has been created.
    virtual void RunFolderCreated(const std::u16string& runFolder) = 0;
    // Picture `index` (from 0) has arrived, `size` bytes, and its file is about to be written.
    virtual void PictureFetched(std::int32_t index, std::size_t size) = 0;
    // Picture `index` (from 0) is saved whole as `path`, `size` bytes.
    virtual void PictureSaved(std::int32_t index, const std::u16string& path, std::size_t size) = 0;

protected:
    RunObserver() = default;
    RunObserver(const RunObserver&) = default;
    RunObserver& operator=(const RunObserver&) = default;
};

}  // namespace fotomanta
