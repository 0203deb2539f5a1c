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

// Shows a gallery run over a list of pages on a terminal, one line for each failure and what a
// signal should say. A list of many shows the page with its counts: one status line ("page 2/5
// [###   ] 3/12 pictures  1.5 MB  420 kB/s"), or piped a line "page 2/5 PAGE" for each page and
// "progress DONE/COUNT" for its pictures, and sums up in pages. A single page shows what one page's
// run shows: "fetching the page...", the pictures' status line or "progress DONE/COUNT", and sums
// up in pictures.
class ListTerminal : public GalleryObserver {
public:
    ListTerminal(TerminalShow show, std::ostream& err, Interruption& interruption, std::int32_t pageCount,
                 bool single);

    // Page `index` (from 0) is being read.
    void PageStarted(std::int32_t index, const std::string& page);
    // The current page is being fetched from its address.
    void FetchingPage();
    // The run folder exists.
    void RunFolderKnown(const std::u16string& runFolder);
    // The run pauses `seconds` before the current page is fetched; 0: the pause is over.
    void Waiting(double seconds);
    // `pictures` of the current page are about to be saved.
    void BeginPictures(const std::vector<PlannedPicture>& pictures);
    // The current page could not be had, for `message`: says so. Gives the reason on one line.
    std::string PageFailed(const std::u16string& message);
    // The current page is done: wholly saved (or read), or not.
    void PageDone(bool whole);
    // A line of its own on stderr, after "fotomanta-cli: ".
    void Say(const std::string& line);
    // Ends the status line, if one is drawn.
    void EndProgressLine();

    // Pages wholly done so far.
    std::int32_t PagesDone() const { return m_pagesDone; }
    // What the run saved so far: "2 of 5 pages saved in RUN (17 pictures)" for many pages, "3 of 12
    // pictures saved in RUN" for one, or what stands in for it before the run folder.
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
    void PictureDone(std::int32_t index);
    void TellInterruption();

    TerminalShow m_show;
    std::ostream& m_err;
    Interruption& m_interruption;
    std::int32_t m_pageCount;
    bool m_single;
    std::int32_t m_page = -1;
    std::string m_pageName;
    bool m_fetching = false;
    std::string m_waiting;  // "waiting 3 s" while the run pauses before a page
    bool m_lineOpen = false;
    std::u16string m_runFolder;
    std::int32_t m_pagesDone = 0;
    std::int32_t m_picturesSaved = 0;
    // The current page's pictures: their addresses for the failure lines, and how far they are.
    std::vector<std::u16string> m_addresses;
    std::int32_t m_pageSaved = 0;
    std::uint64_t m_bytes = 0;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}  // namespace fotomanta
