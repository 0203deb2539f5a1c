#pragma once

#include <ostream>
#include <string>

#include "extract/VectorImageLinkList.h"
#include "run/ProgressRange.h"
#include "run/RunWindow.h"
#include "web/HttpClient.h"

namespace fotomanta {

// A run window on a terminal: the two texts are fixed at start, progress goes to `err` as a bar
// (on a terminal) or as "progress POSITION/MAX" lines, and message boxes print their text and are
// answered OK only when `answerOk` is set.
class TerminalWindow : public RunWindow {
public:
    TerminalWindow(std::u16string address, std::u16string saveFolder, bool answerOk, bool drawBar,
                   std::ostream& err);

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

    // The entries of the image link list.
    const VectorImageLinkList& Links() const { return m_list; }
    // Ends the bar's line, if one is drawn, so that the next text starts on a line of its own.
    void EndProgressLine();

private:
    void ShowProgress();

    std::u16string m_address;
    std::u16string m_saveFolder;
    bool m_answerOk;
    bool m_drawBar;
    bool m_barOpen = false;
    std::ostream& m_err;
    VectorImageLinkList m_list;
    ProgressRange m_progress;
    HttpClient m_http;
};

}  // namespace fotomanta
