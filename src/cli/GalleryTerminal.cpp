#include "cli/GalleryTerminal.h"

#include "common/FailureText.h"
#include "common/Utf.h"

namespace fotomanta {
namespace {

// "3.png" of ".../主图09-05-07/3.png", "颜色分类/红色.jpg" of ".../主图09-05-07/颜色分类/红色.jpg".
std::string FileName(const std::u16string& path, const std::u16string& runFolder) {
    if (!runFolder.empty() && path.size() > runFolder.size() + 1 &&
        path.compare(0, runFolder.size(), runFolder) == 0)
        return Utf16ToUtf8(path.substr(runFolder.size() + 1));
    return Utf16ToUtf8(path.substr(path.rfind(u'/') + 1));
}

}  // namespace

GalleryTerminal::GalleryTerminal(TerminalWindow& window, std::ostream& err,
                                 const std::vector<std::u16string>& pictures)
    : m_window(window), m_err(err), m_pictures(pictures) {}

void GalleryTerminal::Begin() {
    const auto count = static_cast<std::int32_t>(m_pictures.size());
    m_window.LinksFound(count);
    // The bar counts the pictures done, saved or failed.
    m_window.SetProgressMax(count);
}

void GalleryTerminal::RunFolderCreated(const std::u16string& runFolder) {
    m_runFolder = runFolder;
    m_window.RunFolderCreated(runFolder);
}

void GalleryTerminal::PictureStarted(std::int32_t) {}

void GalleryTerminal::PictureFetched(std::int32_t, const std::u16string& path,
                                     std::span<const std::uint8_t> bytes) {
    m_window.PictureArrived(bytes.size(), FileName(path, m_runFolder));
}

void GalleryTerminal::PictureSaved(std::int32_t index, const std::u16string& path,
                                   std::span<const std::uint8_t> bytes) {
    // Ends the run here when a signal came while the file was written.
    m_window.PictureSaved(index, path, bytes.size());
    m_window.SetProgressPosition(++m_done);
}

void GalleryTerminal::PictureFailed(std::int32_t index, const std::u16string& message) {
    m_window.EndProgressLine();
    const std::u16string& address = m_pictures.at(static_cast<std::size_t>(index));
    const std::string text = Utf16ToUtf8(FailureDisplayText(message));
    m_err << "fotomanta-cli: picture " + std::to_string(index + 1) + " of " +
                 std::to_string(m_pictures.size()) + " (" + Utf16ToUtf8(address) +
                 "): " + (text.empty() ? "it failed with an empty message" : text) + "\n"
          << std::flush;
    m_window.SetProgressPosition(++m_done);
}

}  // namespace fotomanta
