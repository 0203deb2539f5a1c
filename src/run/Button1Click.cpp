#include "run/Button1Click.h"

#include <optional>

#include "common/ByteBuffer.h"
#include "common/DecimalText.h"
#include "extract/ExtractImageLinks.h"
#include "extract/ImageLinkPattern.h"
#include "extract/PictureSection.h"
#include "platform/CreateDirectory.h"
#include "platform/InOutError.h"
#include "platform/OpenFolder.h"
#include "platform/SaveToFile.h"
#include "run/TimeStamp.h"

namespace fotomanta {
namespace {

constexpr std::u16string_view kReminderText = u"请先添加淘宝地址!!";
constexpr std::u16string_view kReminderCaption = u"提醒";
constexpr std::u16string_view kCompletionText = u"图片下载完毕，是否打开";
constexpr std::u16string_view kCompletionCaption = u"确认";
constexpr std::uint32_t kOkCancelInformation = 0x41;  // MB_OKCANCEL | MB_ICONINFORMATION
constexpr int kIdOk = 1;
// This platform's separator, where the Windows original puts "\".
constexpr std::u16string_view kSeparator = u"/";
constexpr std::u16string_view kRunFolderPrefix = u"主图";

void StepProgress(RunWindow& window) {
    window.SetProgressPosition(window.ProgressPosition() + 1);
}

}  // namespace

RunResult Button1Click(RunWindow& window, const RunOptions& options) {
    // Declared first so that they go last, however the run ends: the buffer, then the pattern.
    std::optional<ImageLinkPattern> pattern;
    std::optional<ByteBuffer> buffer;

    // 1. Empty the list on every press, before anything else.
    ImageLinkList& list = window.LinkList();
    list.Clear();

    // 2. Only a text without any character ends the run with the reminder.
    if (window.AddressText().empty()) {
        window.MessageBox(std::u16string(kReminderText), std::u16string(kReminderCaption),
                          kOkCancelInformation);
        window.FocusAddress();
        return {RunResult::End::Reminder, {}};
    }

    // 3. The end marker depends on the address alone; ExtractImageLinks makes the same choice
    // from the same text.
    [[maybe_unused]] const std::u16string endMarker = SelectEndMarker(window.AddressText());

    // 4. and 5.
    const std::u16string address = window.AddressText();
    const std::u16string pageText = window.Http().FetchPageText(address);
    window.SetProgressPosition(2);

    // 6.
    pattern.emplace();
    ExtractImageLinks(*pattern, address, pageText, list);
    if (options.stopAfterExtraction)
        return {RunResult::End::Extracted, {}};

    // 7.
    window.SetProgressMax(list.Count());
    StepProgress(window);

    // 8. and 9.
    const std::u16string stamp = FormatTimeStamp(options.localTime());
    const std::u16string runFolder =
        window.SaveFolderText() + std::u16string(kSeparator) + std::u16string(kRunFolderPrefix) + stamp;
    if (const std::uint32_t refusal = CreateDirectory(runFolder); refusal != 0)
        throw InOutError(refusal, runFolder);

    // 10. and 11.
    buffer.emplace();
    const std::int32_t count = list.Count();
    for (std::int32_t index = 0; index < count; ++index) {
        const std::u16string link = list.At(index);
        window.Http().FetchIntoBuffer(link, *buffer);
        buffer->SetPosition(0);
        const std::u16string picturePath =
            runFolder + std::u16string(kSeparator) + DecimalText(index + 1) + u".jpg";
        SaveToFile(*buffer, picturePath);
        StepProgress(window);
    }

    // 12. The save folder is read again and opened, not the run folder.
    if (window.MessageBox(std::u16string(kCompletionText), std::u16string(kCompletionCaption),
                          kOkCancelInformation) == kIdOk) {
        // Read before the handle: the order of a call's arguments is left to the compiler.
        const std::u16string saveFolder = window.SaveFolderText();
        OpenFolder(window.OwnerHandle(), saveFolder);
    }

    // 13. The buffer and the pattern go with this scope.
    return {RunResult::End::Completed, runFolder};
}

}  // namespace fotomanta
