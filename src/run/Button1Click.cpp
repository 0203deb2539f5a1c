#include "run/Button1Click.h"

#include <optional>

#include "common/ByteBuffer.h"
#include "common/DecimalText.h"
#include "extract/ExtractImageLinks.h"
#include "extract/ImageLinkPattern.h"
#include "platform/CreateDirectory.h"
#include "platform/InOutError.h"
#include "platform/SaveToFile.h"
#include "run/MessageBoxCodes.h"
#include "run/TimeStamp.h"

namespace fotomanta {
namespace {

constexpr std::u16string_view kReminderText = u"请先添加淘宝地址!!";
constexpr std::u16string_view kReminderCaption = u"提醒";
constexpr std::u16string_view kCompletionText = u"图片下载完毕，是否打开";
constexpr std::u16string_view kCompletionCaption = u"确认";
// The one separator the run puts between a folder and the name inside it.
constexpr std::u16string_view kSeparator = u"/";
constexpr std::u16string_view kRunFolderPrefix = u"主图";

void StepProgress(RunWindow& window) {
    window.SetProgressPosition(window.ProgressPosition() + 1);
}

// Only a text without any character stops the run; an address of blanks goes on to the fetch.
bool RemindOfEmptyAddress(RunWindow& window) {
    if (!window.AddressText().empty())
        return false;
    // Whichever button closes the box, the user is taken back to the address.
    window.MessageBox(std::u16string(kReminderText), std::u16string(kReminderCaption), kMbQuestion);
    window.FocusAddress();
    return true;
}

// Creates the one new folder "主图hh-mm-ss" directly inside the save folder; missing folders above
// it are not made, and an existing one is a failure, so a run never mixes its pictures with
// another's.
std::u16string CreateRunFolder(RunWindow& window, const RunOptions& options) {
    const std::u16string stamp = FormatTimeStamp(options.localTime());
    const std::u16string runFolder =
        window.SaveFolderText() + std::u16string(kSeparator) + std::u16string(kRunFolderPrefix) + stamp;
    if (const std::uint32_t refusal = CreateDirectory(runFolder); refusal != 0)
        throw InOutError(refusal, runFolder);
    return runFolder;
}

// Fetches every entry of the list, in list order, into the one buffer and saves it as n.jpg. The
// count is read once, before the first picture.
void SavePictures(RunWindow& window, const std::u16string& runFolder, ByteBuffer& buffer) {
    ImageLinkList& list = window.LinkList();
    const std::int32_t count = list.Count();
    for (std::int32_t index = 0; index < count; ++index) {
        const std::u16string link = list.At(index);
        window.Http().FetchIntoBuffer(link, buffer);
        // The next picture is written from the start; the fetch has cut the size to its body.
        buffer.SetPosition(0);
        const std::u16string picturePath =
            runFolder + std::u16string(kSeparator) + DecimalText(index + 1) + u".jpg";
        SaveToFile(buffer, picturePath);
        StepProgress(window);
    }
}

// Asks whether to open the save folder (not the run folder) and opens it on OK.
void OfferToOpenSaveFolder(RunWindow& window, const RunOptions& options) {
    if (window.MessageBox(std::u16string(kCompletionText), std::u16string(kCompletionCaption), kMbQuestion) !=
        kIdOk)
        return;
    // Read before the handle: the order of a call's arguments is left to the compiler.
    const std::u16string saveFolder = window.SaveFolderText();
    options.openFolder(window.OwnerHandle(), saveFolder);
}

}  // namespace

RunResult Button1Click(RunWindow& window, const RunOptions& options) {
    // Declared first so that they go last, however the run ends: the buffer, then the pattern.
    std::optional<ImageLinkPattern> pattern;
    std::optional<ByteBuffer> buffer;

    // A run that stops at the reminder still leaves the list of an earlier run emptied.
    window.LinkList().Clear();
    if (RemindOfEmptyAddress(window))
        return {RunResult::End::Reminder, {}};

    // The address is read anew for the fetch; nothing runs in between that could change it.
    const std::u16string address = window.AddressText();
    const std::u16string pageText = window.Http().FetchPageText(address);
    window.SetProgressPosition(2);

    // The end marker of the picture section follows from the address alone.
    pattern.emplace();
    ExtractImageLinks(*pattern, address, pageText, window.LinkList());
    if (options.stopAfterExtraction)
        return {RunResult::End::Extracted, {}};

    // The bar's range becomes the number of links; its position is read back after the bar's own
    // limiting, never counted here.
    window.SetProgressMax(window.LinkList().Count());
    StepProgress(window);

    const std::u16string runFolder = CreateRunFolder(window, options);
    buffer.emplace();
    SavePictures(window, runFolder, *buffer);
    OfferToOpenSaveFolder(window, options);
    // The buffer and the pattern go with this scope.
    return {RunResult::End::Completed, runFolder};
}

}  // namespace fotomanta
