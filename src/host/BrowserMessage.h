#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fotomanta {

// The limits of the browser's messages: to the browser (Chromium drops the connection at one byte
// more), from the browser, and over the window's socket (a page and its fields).
constexpr std::size_t kToBrowserLimit = std::size_t{1} << 20;
constexpr std::size_t kFromBrowserLimit = std::size_t{64} << 20;
constexpr std::size_t kWindowFrameLimit = kFromBrowserLimit + (std::size_t{64} << 10);
// The messages' one version.
constexpr int kMessageVersion = 1;

// A message of the browser's, checked: a `hello`, or one item page the browser rendered.
struct BrowserMessage {
    enum class Type { Hello, Page };
    Type type = Type::Hello;
    // Page: the extension's id for it, its http(s) address, tab title, UTF-8 markup.
    std::string id;
    std::string url;
    std::string title;
    std::string html;
    // Page: save the whole item at once; false, the page waits for the user's Download.
    bool saveAtOnce = true;
};

// What reading a message gave: the message, or why it is refused (in words a user can read) and
// the page's id when the message named one.
struct MessageReading {
    std::optional<BrowserMessage> message;
    std::optional<std::string> id;
    std::u16string problem;
};

// Reads and checks one message (one JSON object in UTF-8): its type and version, each field's
// type, the page's address (http or https), id and size. Never raises for bad input.
MessageReading ReadBrowserMessage(std::string_view bytes);

// The `type` and `id` of a message the window sends back (empty when it has none), for the host
// to know which pages are still open; nothing for bytes that are no such message.
struct ReplyHead {
    std::string type;
    std::optional<std::string> id;
};
std::optional<ReplyHead> ReadReplyHead(std::string_view bytes);

// The messages sent back to the browser, as JSON text.
std::string HelloMessage(std::string_view hostVersion);
std::string AcceptedMessage(std::string_view id);
std::string ProgressMessage(std::string_view id, int done, int count);
std::string WaitingMessage(std::string_view id, int count);
std::string DoneMessage(std::string_view id, int saved, int failed, std::u16string_view folder);
std::string CancelledMessage(std::string_view id);
// An `error` about page `id` (null when the message named none), `words` in the user's terms.
std::string ErrorMessage(const std::optional<std::string>& id, std::u16string_view words);
// The page message the host hands to the window: `message` as it was checked.
std::string PageMessage(const BrowserMessage& message);

}  // namespace fotomanta
