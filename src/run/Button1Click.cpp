#include "run/Button1Click.h"

#include <optional>

#include "common/ByteBuffer.h"
#include "common/DecimalText.h"
#include "extract/ExtractImageLinks.h"
#include "extract/ImageLinkPattern.h"
#include "platform/SaveToFile.h"
#include "run/MessageBoxCodes.h"
#include "run/RunFolder.h"

namespace fotomanta {
namespace {

constexpr std::u16string_view kReminderText = u"请先添加淘宝地址!!";
constexpr std::u16string_view kReminderCaption = u"提醒";
constexpr std::u16string_view kCompletionText = u"图片下载完毕，是否打开";
constexpr std::u16string_view kCompletionCaption = u"确认";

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

// Creates the run folder inside the save folder and tells the observer.
std::u16string CreateRunFolderOf(RunWindow& window, const RunOptions& options) {
    const std::u16string runFolder = CreateRunFolder(window.SaveFolderText(), options.localTime);
    if (options.observer != nullptr)
        options.observer->RunFolderCreated(runFolder);
    return runFolder;
}

// Fetches every entry of the list, in list order, into the one buffer and saves it as n.jpg. The
// count is read once, before the first picture.
void SavePictures(RunWindow& window, const RunOptions& options, const std::u16string& runFolder,
                  ByteBuffer& buffer) {
    ImageLinkList& list = window.LinkList();
    const std::int32_t count = list.Count();
    for (std::int32_t index = 0; index < count; ++index) {
        const std::u16string link = list.At(index);
        window.Http().FetchIntoBuffer(link, buffer);
        // The next picture is written from the start; the fetch has cut the size to its body.
        buffer.SetPosition(0);
        const std::u16string picturePath = PathInFolder(runFolder, DecimalText(index + 1) + u".jpg");
        if (options.observer != nullptr)
            options.observer->PictureFetched(index, buffer.Bytes().size());
        SaveToFile(buffer, picturePath);
        if (options.observer != nullptr)
            options.observer->PictureSaved(index, picturePath, buffer.Bytes().size());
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
    if (options.observer != nullptr)
        options.observer->PageFetched(pageText.size());
    window.SetProgressPosition(2);

    // The end marker of the picture section follows from the address alone.
    pattern.emplace();
    ExtractImageLinks(*pattern, address, pageText, window.LinkList());
    if (options.observer != nullptr)
        options.observer->LinksFound(window.LinkList().Count());
    if (options.stopAfterExtraction)
        return {RunResult::End::Extracted, {}};

    // The bar's range becomes the number of links; its position is read back after the bar's own
    // limiting, never counted here.
    window.SetProgressMax(window.LinkList().Count());
    StepProgress(window);

    const std::u16string runFolder = CreateRunFolderOf(window, options);
    buffer.emplace();
    SavePictures(window, options, runFolder, *buffer);
    OfferToOpenSaveFolder(window, options);
    // The buffer and the pattern go with this scope.
    return {RunResult::End::Completed, runFolder};
}

}  // namespace fotomanta
