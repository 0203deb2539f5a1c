#include "cli/TerminalWindow.h"

#include "cli/Interrupted.h"
#include "cli/Interruption.h"
#include "cli/ProgressLine.h"
#include "common/Utf.h"
#include "run/MessageBoxCodes.h"

namespace fotomanta {

TerminalWindow::TerminalWindow(std::u16string address, std::u16string saveFolder, TerminalShow show,
                               std::ostream& err, Interruption* interruption)
    : m_address(std::move(address)),
      m_saveFolder(std::move(saveFolder)),
      m_show(std::move(show)),
      m_err(err),
      m_interruption(interruption) {
    TellInterruption();
}

void TerminalWindow::SetProgressPosition(std::int32_t position) {
    m_progress.SetPosition(position);
    ShowProgressValues();
}

void TerminalWindow::SetProgressMax(std::int32_t max) {
    m_progress.SetMax(max);
    ShowProgressValues();
}

int TerminalWindow::MessageBox(const std::u16string& text, const std::u16string& caption, std::uint32_t) {
    EndProgressLine();
    // Quiet drops the closing question, which comes only after the links; the reminder, which
    // comes before any fetch, stays.
    if (!m_show.quiet || m_linkCount < 0)
        m_err << Utf16ToUtf8(caption) + ": " + Utf16ToUtf8(text) + "\n" << std::flush;
    return m_show.answerOk ? kIdOk : kIdCancel;
}

void TerminalWindow::PageFetched(std::size_t) {
    m_fetching = false;
}

void TerminalWindow::LinksFound(std::int32_t count) {
    m_linkCount = count;
    m_picturesStart = std::chrono::steady_clock::now();
    if (count == 0) {
        EndProgressLine();
        m_err << "fotomanta-cli: no picture addresses found on the page\n" << std::flush;
    }
    Redraw();
}

void TerminalWindow::RunFolderCreated(const std::u16string& runFolder) {
    m_runFolder = runFolder;
    TellInterruption();
}

void TerminalWindow::PictureFetched(std::int32_t index, std::size_t size) {
    PictureArrived(size, std::to_string(index + 1) + ".jpg");
}

void TerminalWindow::PictureArrived(std::size_t size, const std::string& fileName) {
    m_bytes += size;
    Redraw();
    if (m_interruption != nullptr) {
        m_interruption->BeginSave(std::string(m_lineOpen ? "\n" : "") + "fotomanta-cli: interrupted again; " +
                                  SavedSummary() + "; " + fileName + " may be incomplete\n");
    }
}

void TerminalWindow::PictureSaved(std::int32_t, const std::u16string&, std::size_t) {
    ++m_saved;
    TellInterruption();
    Redraw();
    if (m_interruption != nullptr) {
        if (const int signal = m_interruption->EndSave(); signal != 0)
            throw Interrupted(signal);
    }
}

void TerminalWindow::ShowFetching() {
    m_fetching = true;
    Redraw();
}

void TerminalWindow::EndProgressLine() {
    if (!m_lineOpen)
        return;
    m_err << "\n" << std::flush;
    m_lineOpen = false;
    TellInterruption();
}

std::string TerminalWindow::SavedSummary() const {
    if (m_runFolder.empty())
        return "no picture saved, no run folder created";
    return std::to_string(m_saved) + " of " + std::to_string(m_linkCount) + " pictures saved in " +
           Utf16ToUtf8(m_runFolder);
}

void TerminalWindow::ShowProgressValues() {
    if (m_show.progress == TerminalShow::Progress::None)
        return;
    if (m_show.progress == TerminalShow::Progress::StatusLine) {
        // The bar's values are no picture counts; the status line shows the run's own.
        Redraw();
        return;
    }
    // One write for the whole line, so that a reader never sees half of it.
    m_err << "progress " + std::to_string(m_progress.Position()) + "/" + std::to_string(m_progress.Max()) +
                 "\n"
          << std::flush;
}

void TerminalWindow::Redraw() {
    if (m_show.progress != TerminalShow::Progress::StatusLine)
        return;
    if (m_fetching) {
        DrawStatus(FitToColumns("fetching the page...", m_show.columns()));
    } else if (m_linkCount > 0) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_picturesStart;
        DrawStatus(PictureProgressLine({m_saved, m_linkCount, m_bytes, elapsed.count()}, m_show.columns()));
    }
}

void TerminalWindow::DrawStatus(const std::string& text) {
    // Back to the line's start, the text, and the rest of an earlier, longer text erased.
    m_err << "\r" + text + "\x1b[K" << std::flush;
    if (!m_lineOpen) {
        m_lineOpen = true;
        TellInterruption();
    }
}

void TerminalWindow::TellInterruption() {
    if (m_interruption == nullptr)
        return;
    m_interruption->SetLine(std::string(m_lineOpen ? "\n" : "") + "fotomanta-cli: interrupted; " +
                            SavedSummary() + "\n");
}

}  // namespace fotomanta
