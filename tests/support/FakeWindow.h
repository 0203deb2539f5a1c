#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "extract/VectorImageLinkList.h"
#include "run/MessageBoxCodes.h"
#include "run/ProgressRange.h"
#include "run/RunWindow.h"

namespace fotomanta::test {

// An image link list that records its use in the window's log and can refuse an entry.
class RecordingList : public VectorImageLinkList {
public:
    explicit RecordingList(std::vector<std::string>& log) : m_log(log) {}
    void Clear() override;
    // Refuses the append with this 1-based number; 0 accepts every one.
    int refuseAppend = 0;

protected:
    bool Insert(std::u16string_view line) override;

private:
    std::vector<std::string>& m_log;
    int m_appends = 0;
};

// A run window that logs every call the run makes, in order, and answers message boxes with
// `answer`.
class FakeWindow : public RunWindow {
public:
    explicit FakeWindow(HttpClient& http) : m_http(http) {}

    std::u16string AddressText() override;
    std::u16string SaveFolderText() override;
    ImageLinkList& LinkList() override;
    void SetProgressPosition(std::int32_t position) override;
    std::int32_t ProgressPosition() override;
    void SetProgressMax(std::int32_t max) override;
    void FocusAddress() override;
    int MessageBox(const std::u16string& text, const std::u16string& caption, std::uint32_t flags) override;
    void* OwnerHandle() override;
    HttpClient& Http() override;

    std::u16string address;
    std::u16string saveFolder;
    int answer = kIdCancel;
    ProgressRange progress;
    // Every call, e.g. "SetProgressPosition 2", "MessageBox 确认|图片下载完毕，是否打开|65" (the flags in
    // decimal).
    std::vector<std::string> log;
    // The position read back after each SetProgressPosition.
    std::vector<std::int32_t> positions;
    RecordingList list{log};

private:
    HttpClient& m_http;
};

}  // namespace fotomanta::test
