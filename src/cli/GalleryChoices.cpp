/*
 * Turns the gallery mode's options into the parts to take, the way progress is shown and the lines
 * to print. The functions share no state; the caller prints the texts they return.
 */
#include "cli/GalleryChoices.h"

#include "cli/FailureReason.h"
#include "common/Error.h"
#include "common/Utf.h"

namespace fotomanta {

// The braces fill ItemParts by position: variants, details, video. Reordering its fields would
// silently swap the options.
ItemParts PartsFor(const CommandLineArguments& parsed) {
    if (parsed.json)
        return {true, true, true};
    return {parsed.variants, parsed.details, parsed.video};
}

TerminalShow GalleryShowFor(const CommandLineArguments& parsed, const CommandLineConsole& console) {
    TerminalShow show;
    show.quiet = parsed.quiet;
    if (console.errColumns != nullptr) {
        show.progress = TerminalShow::Progress::StatusLine;
        show.columns = console.errColumns;
    }
    // A list or --json is printed as it is read, and the pages' fetches are all there is.
    if (parsed.quiet || parsed.list || parsed.json)
        show.progress = TerminalShow::Progress::None;
    return show;
}

// An empty plan gives an empty text, without a blank line.
std::string AddressLines(const std::vector<PlannedPicture>& plan) {
    std::string lines;
    for (const PlannedPicture& picture : plan)
        lines += Utf16ToUtf8(picture.address) + "\n";
    return lines;
}

std::string NoOptionPicturesLine(const std::string& page) {
    return "no option pictures on " + page;
}

std::string VideoLine(const ItemPage& item, ItemParts parts) {
    return parts.video && !item.video.empty() ? Utf16ToUtf8(item.video) + "\n" : std::string();
}

std::string SaveVideoOf(HttpClient& http, const std::u16string& video, ItemParts parts,
                        const std::u16string& folder, const std::string& page) {
    if (!parts.video || video.empty())
        return {};
    // Only an Error becomes a line for the caller to tell; any other exception passes through and
    // is not taken for a failed video.
    try {
        SaveItemVideo(http, video, folder);
    } catch (const Error& error) {
        return FailureReason(u"the video of " + Utf8ToUtf16(page) + u" could not be saved: " +
                             error.Message());
    }
    return {};
}

}  // namespace fotomanta
