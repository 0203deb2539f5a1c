#include "cli/ListTerminal.h"

#include <cstdio>

#include "cli/FailureReason.h"
#include "cli/Interrupted.h"
#include "cli/Interruption.h"
#include "cli/ProgressLine.h"
#include "common/FailureText.h"
#include "common/Utf.h"

namespace fotomanta {
namespace {

// "123 宝贝/颜色分类/红色.jpg" of ".../主图09-05-07/123 宝贝/颜色分类/红色.jpg" in ".../主图09-05-07".
std::string NameIn(const std::u16string& path, const std::u16string& folder) {
    if (!folder.empty() && path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0)
        return Utf16ToUtf8(path.substr(folder.size() + 1));
    return Utf16ToUtf8(path.substr(path.rfind(u'/') + 1));
}

// A single page's failure as one page's run words it: the message with the failure display's
// full stop, its line breaks kept.
std::string DisplayedFailure(const std::u16string& message, const std::string& ifEmpty) {
    const std::string text = Utf16ToUtf8(FailureDisplayText(message));
    return text.empty() ? ifEmpty : text;
}

}  // namespace

ListTerminal::ListTerminal(TerminalShow show, std::ostream& err, Interruption& interruption,
                           std::int32_t pageCount, bool single)
    : m_show(std::move(show)),
      m_err(err),
      m_interruption(interruption),
      m_pageCount(pageCount),
      m_single(single) {
    TellInterruption();
}

void ListTerminal::PageStarted(std::int32_t index, const std::string& page) {
    m_page = index;
    m_pageName = page;
    m_fetching = false;
    m_addresses.clear();
    m_pageSaved = 0;
    if (m_show.progress == TerminalShow::Progress::Lines && !m_single)
        m_err << "page " + std::to_string(index + 1) + "/" + std::to_string(m_pageCount) + " " + page + "\n"
              << std::flush;
    Redraw();
}

void ListTerminal::FetchingPage() {
    m_fetching = true;
    Redraw();
}

void ListTerminal::Waiting(double seconds) {
    m_waiting.clear();
    if (seconds > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "waiting %g s", seconds);
        m_waiting = text;
    }
    Redraw();
}

void ListTerminal::RunFolderKnown(const std::u16string& runFolder) {
    m_runFolder = runFolder;
    TellInterruption();
}

void ListTerminal::BeginPictures(const std::vector<PlannedPicture>& pictures) {
    m_fetching = false;
    m_addresses.clear();
    for (const PlannedPicture& picture : pictures)
        m_addresses.push_back(picture.address);
    m_pageSaved = 0;
    // One page's rate counts from its first picture; a list's over the whole list.
    if (m_single)
        m_start = std::chrono::steady_clock::now();
    if (m_show.progress == TerminalShow::Progress::Lines)
        m_err << "progress 0/" + std::to_string(m_addresses.size()) + "\n" << std::flush;
    TellInterruption();
    Redraw();
}

std::string ListTerminal::PageFailed(const std::u16string& message) {
    const std::string reason = FailureReason(message);
    if (m_single)
        Say(DisplayedFailure(message, "the run failed with an empty message"));
    else
        // "PAGE: REASON", or the reason alone when it names the page already ("PAGE … does not exist").
        Say(reason.find(m_pageName) != std::string::npos ? reason : m_pageName + ": " + reason);
    return reason;
}

void ListTerminal::PageDone(bool whole) {
    if (whole)
        ++m_pagesDone;
    TellInterruption();
}

void ListTerminal::Say(const std::string& line) {
    EndProgressLine();
    m_err << "fotomanta-cli: " + line + "\n" << std::flush;
}

void ListTerminal::EndProgressLine() {
    if (!m_lineOpen)
        return;
    m_err << "\n" << std::flush;
    m_lineOpen = false;
    TellInterruption();
}

std::string ListTerminal::SavedSummary() const {
    if (m_single) {
        if (m_runFolder.empty())
            return "no picture saved, no run folder created";
        return std::to_string(m_picturesSaved) + " of " + std::to_string(m_addresses.size()) +
               " pictures saved in " + Utf16ToUtf8(m_runFolder);
    }
    const std::string pages =
        std::to_string(m_pagesDone) + " of " + std::to_string(m_pageCount) + " pages saved";
    if (m_runFolder.empty())
        return pages + ", no run folder created";
    return pages + " in " + Utf16ToUtf8(m_runFolder) + " (" + std::to_string(m_picturesSaved) +
           (m_picturesSaved == 1 ? " picture)" : " pictures)");
}

void ListTerminal::RunFolderCreated(const std::u16string& runFolder) {
    RunFolderKnown(runFolder);
}

void ListTerminal::PictureStarted(std::int32_t) {}

void ListTerminal::PictureFetched(std::int32_t, const std::u16string& path,
                                  std::span<const std::uint8_t> bytes) {
    m_bytes += bytes.size();
    Redraw();
    const std::string name = NameIn(path, m_runFolder) + (m_single ? "" : " of " + m_pageName);
    m_interruption.BeginSave(std::string(m_lineOpen ? "\n" : "") + "fotomanta-cli: interrupted again; " +
                             SavedSummary() + "; " + name + " may be incomplete\n");
}

void ListTerminal::PictureSaved(std::int32_t index, const std::u16string&, std::span<const std::uint8_t>) {
    ++m_picturesSaved;
    ++m_pageSaved;
    TellInterruption();
    PictureDone(index);
    // Ends the run here when a signal came while the file was written.
    if (const int signal = m_interruption.EndSave(); signal != 0)
        throw Interrupted(signal);
}

void ListTerminal::PictureFailed(std::int32_t index, const std::u16string& message) {
    const std::string picture = "picture " + std::to_string(index + 1) + " of " +
                                std::to_string(m_addresses.size()) + " (" +
                                Utf16ToUtf8(m_addresses.at(static_cast<std::size_t>(index))) + "): ";
    if (m_single)
        Say(picture + DisplayedFailure(message, "it failed with an empty message"));
    else
        Say(m_pageName + ": " + picture + FailureReason(message));
    PictureDone(index);
}

void ListTerminal::PictureDone(std::int32_t index) {
    if (m_show.progress == TerminalShow::Progress::Lines)
        m_err << "progress " + std::to_string(index + 1) + "/" + std::to_string(m_addresses.size()) + "\n"
              << std::flush;
    Redraw();
}

void ListTerminal::Redraw() {
    if (m_show.progress != TerminalShow::Progress::StatusLine || m_page < 0)
        return;
    const int columns = m_show.columns();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_start;
    const PictureProgress pictures{m_pageSaved, static_cast<std::int32_t>(m_addresses.size()), m_bytes,
                                   elapsed.count()};
    std::string text;
    if (m_single) {
        if (m_fetching)
            text = FitToColumns("fetching the page...", columns);
        else if (!m_addresses.empty())
            text = PictureProgressLine(pictures, columns);
        else
            return;
    } else {
        const std::string page = "page " + std::to_string(m_page + 1) + "/" + std::to_string(m_pageCount);
        const int room = columns - static_cast<int>(page.size()) - 1;
        if (!m_waiting.empty())
            text = FitToColumns(page + "  " + m_waiting + "...", columns);
        else if (m_addresses.empty())
            text = FitToColumns(page + "  reading the page...", columns);
        else
            text = room > 10 ? page + " " + PictureProgressLine(pictures, room) : FitToColumns(page, columns);
    }
    // Back to the line's start, the text, and the rest of an earlier, longer text erased.
    m_err << "\r" + text + "\x1b[K" << std::flush;
    if (!m_lineOpen) {
        m_lineOpen = true;
        TellInterruption();
    }
}

void ListTerminal::TellInterruption() {
    m_interruption.SetLine(std::string(m_lineOpen ? "\n" : "") + "fotomanta-cli: interrupted; " +
                           SavedSummary() + "\n");
}

}  // namespace fotomanta
