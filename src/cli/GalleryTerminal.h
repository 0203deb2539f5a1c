#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/TerminalWindow.h"
#include "run/GalleryRun.h"

namespace fotomanta {

// Shows a gallery run on a terminal window: its status line or piped "progress DONE/COUNT" lines,
// one line for each picture that fails, and what a signal should say.
class GalleryTerminal : public GalleryObserver {
public:
    // `pictures` are the addresses being saved, for the failure lines; both must outlive it.
    GalleryTerminal(TerminalWindow& window, std::ostream& err, const std::vector<std::u16string>& pictures);

    // The pictures are about to be fetched.
    void Begin();

    void RunFolderCreated(const std::u16string& runFolder) override;
    void PictureStarted(std::int32_t index) override;
    void PictureFetched(std::int32_t index, const std::u16string& path,
                        std::span<const std::uint8_t> bytes) override;
    void PictureSaved(std::int32_t index, const std::u16string& path,
                      std::span<const std::uint8_t> bytes) override;
    void PictureFailed(std::int32_t index, const std::u16string& message) override;

private:
    TerminalWindow& m_window;
    std::ostream& m_err;
    const std::vector<std::u16string>& m_pictures;
    std::u16string m_runFolder;
    std::int32_t m_done = 0;  // pictures saved or failed, in whatever order they end
};

}  // namespace fotomanta
