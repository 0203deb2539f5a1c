#include "support/FakeWindow.h"

#include "common/Utf.h"

namespace fotomanta::test {

void RecordingList::Clear() {
    m_log.push_back("Clear");
    VectorImageLinkList::Clear();
}

bool RecordingList::Insert(std::u16string_view line) {
    m_log.push_back("Append");
    if (++m_appends == refuseAppend)
        return false;
    return VectorImageLinkList::Insert(line);
}

std::u16string FakeWindow::AddressText() {
    log.push_back("AddressText");
    return address;
}

std::u16string FakeWindow::SaveFolderText() {
    log.push_back("SaveFolderText");
    return saveFolder;
}

ImageLinkList& FakeWindow::LinkList() {
    return list;
}

void FakeWindow::SetProgressPosition(std::int32_t position) {
    log.push_back("SetProgressPosition " + std::to_string(position));
    progress.SetPosition(position);
    positions.push_back(progress.Position());
}

std::int32_t FakeWindow::ProgressPosition() {
    log.push_back("ProgressPosition");
    return progress.Position();
}

void FakeWindow::SetProgressMax(std::int32_t max) {
    log.push_back("SetProgressMax " + std::to_string(max));
    progress.SetMax(max);
}

void FakeWindow::FocusAddress() {
    log.push_back("FocusAddress");
}

int FakeWindow::MessageBox(const std::u16string& text, const std::u16string& caption, std::uint32_t flags) {
    log.push_back("MessageBox " + Utf16ToUtf8(caption) + "|" + Utf16ToUtf8(text) + "|" +
                  std::to_string(flags));
    return answer;
}

void* FakeWindow::OwnerHandle() {
    log.push_back("OwnerHandle");
    return this;
}

HttpClient& FakeWindow::Http() {
    log.push_back("Http");
    return m_http;
}

}  // namespace fotomanta::test
