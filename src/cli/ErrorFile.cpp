/*
 * Keeps the list of unfinished pages on disk in step with the run: Begin writes it whole, then
 * each Done marks one page and rewrites the rest.
 */
#include "cli/ErrorFile.h"

#include "common/Error.h"
#include "common/Utf.h"
#include "platform/ReplaceFile.h"

namespace fotomanta {

// m_done takes its size from the member, as `pages` is already moved from; m_pages must stay
// declared before it.
ErrorFile::ErrorFile(std::string path, std::vector<std::string> pages)
    : m_path(std::move(path)), m_pages(std::move(pages)), m_done(m_pages.size(), false) {}

std::string ErrorFile::Begin() {
    if (m_path.empty())
        return {};
    return Utf16ToUtf8(Write());
}

void ErrorFile::Done(std::size_t index) {
    if (m_path.empty() || m_done.at(index))
        return;
    // Marked before Write, which leaves out marked pages.
    m_done[index] = true;
    if (const std::u16string problem = Write(); !problem.empty())
        throw Error(problem);
}

std::u16string ErrorFile::Write() const {
    std::string text;
    for (std::size_t index = 0; index < m_pages.size(); ++index) {
        if (!m_done[index])
            text += m_pages[index] + "\n";
    }
    const std::u16string problem = ReplaceFile(Utf8ToUtf16(m_path), text);
    if (problem.empty())
        return {};
    return u"the --error-file " + Utf8ToUtf16(m_path) + u" cannot be written: " + problem;
}

}  // namespace fotomanta
