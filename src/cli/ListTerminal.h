#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "cli/TerminalWindow.h"
#include "run/GalleryRun.h"
#include "run/ItemRun.h"

namespace fotomanta {

class Interruption;

// Shows a run over a list of pages on a terminal: one status line that counts pages and pictures
// ("page 2/5 [###   ] 3/12 pictures  1.5 MB  420 kB/s"), or piped a line "page 2/5 PAGE" for each
// page and "progress DONE/COUNT" for its pictures; a line for each failure; and what a signal
// should say.
class ListTerminal : public GalleryObserver {
public:
    ListTerminal(TerminalShow show, std::ostream& err, Interruption& interruption, std::int32_t pageCount);

    // Page `index` (from 0) is being read or fetched.
    void PageStarted(std::int32_t index, const std::string& page);
    // The run folder exists (it is made with the first item).
    void RunFolderKnown(const std::u16string& runFolder);
    // The run pauses `seconds` before the current page is fetched; 0: the pause is over.
    void Waiting(double seconds);
    // `pictures` of the current page are about to be saved.
    void BeginPictures(const std::vector<PlannedPicture>& pictures);
    // The current page is done: wholly saved (or read), or not.
    void PageDone(bool whole);
    // A line of its own on stderr, after "fotomanta-cli: ".
    void Say(const std::string& line);
    // Ends the status line, if one is drawn.
    void EndProgressLine();

    // Pictures saved so far, over all pages.
    std::int32_t PicturesSaved() const { return m_picturesSaved; }
    // Pages wholly done so far.
    std::int32_t PagesDone() const { return m_pagesDone; }
    // "2 of 5 pages saved in RUN (17 pictures)", or what stands in for it before the run folder.
    std::string SavedSummary() const;

    void RunFolderCreated(const std::u16string& runFolder) override;
    void PictureStarted(std::int32_t index) override;
    void PictureFetched(std::int32_t index, const std::u16string& path,
                        std::span<const std::uint8_t> bytes) override;
    void PictureSaved(std::int32_t index, const std::u16string& path,
                      std::span<const std::uint8_t> bytes) override;
    void PictureFailed(std::int32_t index, const std::u16string& message) override;

private:
    void Redraw();
    void PictureDone();
    void TellInterruption();

    TerminalShow m_show;
    std::ostream& m_err;
    Interruption& m_interruption;
    std::int32_t m_pageCount;
    std::int32_t m_page = -1;
    std::string m_pageName;
    std::string m_waiting;  // "waiting 3 s" while the run pauses before a page
    bool m_lineOpen = false;
    std::u16string m_runFolder;
    std::int32_t m_pagesDone = 0;
    std::int32_t m_picturesSaved = 0;
    // The current page's pictures: their addresses for the failure lines, and how far they are.
    std::vector<std::u16string> m_addresses;
    std::int32_t m_pageSaved = 0;
    std::int32_t m_pageDone = 0;  // saved or failed, in whatever order they end
    std::uint64_t m_bytes = 0;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}  // namespace fotomanta
