#include "cli/TerminalWindow.h"

#include "common/Utf.h"
#include "run/MessageBoxCodes.h"

namespace fotomanta {
namespace {

constexpr int kBarWidth = 30;

}  // namespace

TerminalWindow::TerminalWindow(std::u16string address, std::u16string saveFolder, bool answerOk, bool drawBar,
                               std::ostream& err)
    : m_address(std::move(address)),
      m_saveFolder(std::move(saveFolder)),
      m_answerOk(answerOk),
      m_drawBar(drawBar),
      m_err(err) {}

void TerminalWindow::SetProgressPosition(std::int32_t position) {
    m_progress.SetPosition(position);
    ShowProgress();
}

void TerminalWindow::SetProgressMax(std::int32_t max) {
    m_progress.SetMax(max);
    ShowProgress();
}

int TerminalWindow::MessageBox(const std::u16string& text, const std::u16string& caption, std::uint32_t) {
    EndProgressLine();
    m_err << Utf16ToUtf8(caption) << ": " << Utf16ToUtf8(text) << '\n' << std::flush;
    return m_answerOk ? kIdOk : kIdCancel;
}

void TerminalWindow::EndProgressLine() {
    if (!m_barOpen)
        return;
    m_err << '\n' << std::flush;
    m_barOpen = false;
}

void TerminalWindow::ShowProgress() {
    if (!m_drawBar) {
        m_err << "progress " << m_progress.Position() << '/' << m_progress.Max() << '\n' << std::flush;
        return;
    }
    const int filled = static_cast<int>(m_progress.Fraction() * kBarWidth);
    m_err << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
          << std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') << "] " << m_progress.Position()
          << '/' << m_progress.Max() << std::flush;
    m_barOpen = true;
}

}  // namespace fotomanta
