#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "extract/VectorImageLinkList.h"
#include "run/ProgressRange.h"
#include "run/RunObserver.h"
#include "run/RunWindow.h"
#include "web/HttpClient.h"

namespace fotomanta {

class Interruption;

// How a terminal window shows the run.
struct TerminalShow {
    // The answer to message boxes: OK when set, else Cancel.
    bool answerOk = false;
    // How progress shows: as "progress P/M" lines (piped), as one status line redrawn in place
    // (on a terminal), or not at all.
    enum class Progress { Lines, StatusLine, None };
    Progress progress = Progress::Lines;
    // No closing question; the reminder and warnings still show.
    bool quiet = false;
    // The terminal's width in columns, asked at every redraw so that a resized terminal is met.
    std::function<int()> columns = [] { return 80; };
};

// A run window on a terminal: the two texts are fixed at start, progress and message boxes go to
// `err`. Piped, every progress value is a line "progress POSITION/MAX"; on a terminal one status
// line says what the run is doing: fetching the page, then pictures saved of N, bytes and rate,
// from what the run tells it as its observer. It keeps `interruption` told what a signal should say
// and when a picture file is being written.
class TerminalWindow : public RunWindow, public RunObserver {
public:
    TerminalWindow(std::u16string address, std::u16string saveFolder, TerminalShow show, std::ostream& err,
                   Interruption* interruption);

    std::u16string AddressText() override { return m_address; }
    std::u16string SaveFolderText() override { return m_saveFolder; }
    ImageLinkList& LinkList() override { return m_list; }
    void SetProgressPosition(std::int32_t position) override;
    std::int32_t ProgressPosition() override { return m_progress.Position(); }
    void SetProgressMax(std::int32_t max) override;
    void FocusAddress() override {}
    int MessageBox(const std::u16string& text, const std::u16string& caption, std::uint32_t flags) override;
    void* OwnerHandle() override { return nullptr; }
    HttpClient& Http() override { return m_http; }

    void PageFetched(std::size_t length) override;
    void LinksFound(std::int32_t count) override;
    void RunFolderCreated(const std::u16string& runFolder) override;
    void PictureFetched(std::int32_t index, std::size_t size) override;
    void PictureSaved(std::int32_t index, const std::u16string& path, std::size_t size) override;

    // A picture has arrived, `size` bytes, and is about to be written as `fileName`.
    void PictureArrived(std::size_t size, const std::string& fileName);

    // The entries of the image link list.
    const VectorImageLinkList& Links() const { return m_list; }
    // On a terminal, says that the page is being fetched; the run does not tell when it starts.
    void ShowFetching();
    // Ends the status line, if one is drawn, so that the next text starts on a line of its own.
    void EndProgressLine();
    // True once the run folder exists.
    bool HasRunFolder() const { return !m_runFolder.empty(); }
    // "2 of 5 pictures saved in FOLDER", or what stands in for it before the run folder exists.
    std::string SavedSummary() const;

private:
    void ShowProgressValues();
    void Redraw();
    void DrawStatus(const std::string& text);
    void TellInterruption();

    std::u16string m_address;
    std::u16string m_saveFolder;
    TerminalShow m_show;
    std::ostream& m_err;
    Interruption* m_interruption;
    bool m_lineOpen = false;
    bool m_fetching = false;
    std::int32_t m_linkCount = -1;  // until the links are found
    std::u16string m_runFolder;
    std::int32_t m_saved = 0;
    std::uint64_t m_bytes = 0;
    std::chrono::steady_clock::time_point m_picturesStart;
    VectorImageLinkList m_list;
    ProgressRange m_progress;
    HttpClient m_http;
};

}  // namespace fotomanta
