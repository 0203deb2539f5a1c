/*
 * Reads and writes the JSON messages that pass between the browser extension, the host and the
 * gallery window. ReadBrowserMessage checks an incoming message step by step and hands pages on to
 * ReadPage; a refusal is returned as words in the reading, with the message left empty.
 * ReadReplyHead takes only the type and id from a reply. The writing functions start from Head,
 * which sets type and version, add their own fields and serialize through Text.
 */
#include "host/BrowserMessage.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/Utf.h"

namespace fotomanta {
namespace {

using Json = nlohmann::json;

// This limit and the two below are compared with std::string sizes, so they count UTF-8 bytes.
constexpr std::size_t kLongestId = 64;
// Browsers keep addresses to a few kilobytes; a longer one is no tab's address.
constexpr std::size_t kLongestUrl = 8192;
constexpr std::size_t kLongestTitle = 4096;

Json Head(std::string_view type) {
    return Json{{"type", type}, {"version", kMessageVersion}};
}

// The indent of -1 gives compact JSON without line breaks between the fields.
std::string Text(const Json& message) {
    // Replace, not throw: the window's words come from its own texts, which are valid already.
    return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// True for "http://HOST…" or "https://HOST…" (any case), with a host and no blank or control
// character anywhere.
bool WebAddress(std::string_view url) {
    std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos)
        return false;
    std::string scheme(url.substr(0, schemeEnd));
    // Lowers ASCII letters only, independent of the locale, so "HTTPS" passes as "https".
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    if (scheme != "http" && scheme != "https")
        return false;
    const std::string_view rest = url.substr(schemeEnd + 3);
    // The first character after "://" must belong to a host; a slash, "?" or "#" there means the
    // host is missing.
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#')
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters. The cast lets non-ASCII UTF-8 through.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

// The string field `name`, or the problem with it.
const std::string* StringField(const Json& object, const char* name, std::u16string& problem) {
    // The returned pointer refers into the object and is valid only while that object lives
    // unchanged. A null return comes with the problem filled in.
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        problem = u"The message has no text \"" + Utf8ToUtf16(name) + u"\".";
        return nullptr;
    }
    return found->get_ptr<const std::string*>();
}

// Needs reading.id to be set, as it is dereferenced below; the caller checks that first. The
// message is stored only after the last check, so an early return leaves just the problem.
void ReadPage(const Json& object, MessageReading& reading) {
    BrowserMessage page;
    page.type = BrowserMessage::Type::Page;
    std::u16string& problem = reading.problem;
    const std::string* url = StringField(object, "url", problem);
    // Each lookup runs only if the one before succeeded, so the problem names the first missing
    // field and one test of html covers all three.
    const std::string* title = url ? StringField(object, "title", problem) : nullptr;
    const std::string* html = title ? StringField(object, "html", problem) : nullptr;
    if (html == nullptr)
        return;
    const auto saveAtOnce = object.find("saveAtOnce");
    // The field must be present and a real boolean; there is no fallback to the struct's default,
    // and 1 or "true" is refused.
    if (saveAtOnce == object.end() || !saveAtOnce->is_boolean()) {
        problem = u"The message does not say whether to save at once (\"saveAtOnce\": true or false).";
        return;
    }
    if (!WebAddress(*url) || url->size() > kLongestUrl) {
        problem = u"Only web pages (http or https addresses) can be sent to Fotomanta.";
        return;
    }
    if (title->size() > kLongestTitle) {
        problem = u"The page's title is too long.";
        return;
    }
    if (html->empty()) {
        problem = u"The page arrived empty.";
        return;
    }
    // Reserves the longest address and title whatever their real lengths: 67108864 - 8192 - 4096
    // leaves at most 67096576 bytes of markup.
    if (html->size() + kLongestUrl + kLongestTitle > kFromBrowserLimit) {
        problem = u"The page is larger than the 64 MiB Fotomanta takes.";
        return;
    }
    page.id = *reading.id;
    page.url = *url;
    page.title = *title;
    page.html = *html;
    page.saveAtOnce = saveAtOnce->get<bool>();
    reading.message = std::move(page);
}

}  // namespace

MessageReading ReadBrowserMessage(std::string_view bytes) {
    MessageReading reading;
    // Tested before parsing, so an oversized message costs no parsing work or memory.
    if (bytes.size() > kFromBrowserLimit) {
        reading.problem = u"The page is larger than the 64 MiB Fotomanta takes.";
        return reading;
    }
    // nlohmann's reader refuses ill-formed UTF-8 and lone surrogates in strings.
    const Json object = Json::parse(bytes, nullptr, false);
    // With exceptions turned off in the call above, a parse failure comes back as a discarded
    // value and has to be tested for here.
    if (object.is_discarded()) {
        reading.problem = u"The message is not valid JSON in UTF-8.";
        return reading;
    }
    if (!object.is_object()) {
        reading.problem = u"The message is not a JSON object.";
        return reading;
    }
    // Read before version and type, so that a refusal for either can still name the page. An
    // unusable id is merely left unset here, since a hello needs none.
    if (const auto id = object.find("id"); id != object.end() && id->is_string()) {
        // The text's own length: a JSON value's size() is 1 for any string.
        const std::string& text = id->get_ref<const std::string&>();
        if (!text.empty() && text.size() <= kLongestId)
            reading.id = text;
    }
    const auto version = object.find("version");
    // The integer test comes first because get would throw on a string. It also refuses 1.0, which
    // is parsed as a floating-point number.
    if (version == object.end() || !version->is_number_integer() ||
        version->get<long long>() != kMessageVersion) {
        reading.problem =
            u"The message is of another version than Fotomanta's (1); update the extension or "
            u"Fotomanta so that both are of one version.";
        return reading;
    }
    const auto type = object.find("type");
    if (type == object.end() || !type->is_string()) {
        reading.problem = u"The message does not say its type.";
        return reading;
    }
    if (*type == "hello") {
        // A default BrowserMessage already has the type Hello, and its other fields mean nothing
        // for it.
        reading.message = BrowserMessage{};
        return reading;
    }
    if (*type != "page") {
        reading.problem = u"The message's type \"" + Utf8ToUtf16(type->get<std::string>()) +
                          u"\" is not one Fotomanta knows.";
        return reading;
    }
    // Only pages need an id: replies refer to it, and ReadPage relies on it being there.
    if (!reading.id) {
        reading.problem = u"The page has no id of 1 to 64 characters.";
        return reading;
    }
    ReadPage(object, reading);
    return reading;
}

std::optional<ReplyHead> ReadReplyHead(std::string_view bytes) {
    const Json object = Json::parse(bytes, nullptr, false);
    // Covers failed parsing too, since a discarded value is not an object.
    if (!object.is_object())
        return std::nullopt;
    const auto type = object.find("type");
    if (type == object.end() || !type->is_string())
        return std::nullopt;
    ReplyHead head{type->get<std::string>(), std::nullopt};
    // An id that is absent, null or not a string leaves the head without one, but the reply still
    // counts.
    if (const auto id = object.find("id"); id != object.end() && id->is_string())
        head.id = id->get<std::string>();
    return head;
}

std::string HelloMessage(std::string_view hostVersion) {
    Json message = Head("hello");
    message["host"] = hostVersion;
    return Text(message);
}

std::string AcceptedMessage(std::string_view id) {
    Json message = Head("accepted");
    message["id"] = id;
    return Text(message);
}

// The counts are written as JSON numbers, and the id is repeated so that the receiver can match
// the reply to its page.
std::string ProgressMessage(std::string_view id, int done, int count) {
    Json message = Head("progress");
    message["id"] = id;
    message["done"] = done;
    message["count"] = count;
    return Text(message);
}

std::string WaitingMessage(std::string_view id, int count) {
    Json message = Head("waiting");
    message["id"] = id;
    message["count"] = count;
    return Text(message);
}

std::string DoneMessage(std::string_view id, int saved, int failed, std::u16string_view folder) {
    Json message = Head("done");
    message["id"] = id;
    message["saved"] = saved;
    message["failed"] = failed;
    // The folder arrives as UTF-16, while the JSON library holds its strings as UTF-8.
    message["folder"] = Utf16ToUtf8(folder);
    return Text(message);
}

std::string CancelledMessage(std::string_view id) {
    Json message = Head("cancelled");
    message["id"] = id;
    return Text(message);
}

std::string ErrorMessage(const std::optional<std::string>& id, std::u16string_view words) {
    Json message = Head("error");
    // The key is written even without an id, as null, which ReadReplyHead reads back as no id.
    // Both branches are wrapped in Json to give the conditional one type.
    message["id"] = id ? Json(*id) : Json(nullptr);
    message["message"] = Utf16ToUtf8(words);
    return Text(message);
}

// Writes the fields under the names and types that ReadPage requires, with the version from Head,
// so a change to one side needs the same change to the other.
std::string PageMessage(const BrowserMessage& page) {
    Json message = Head("page");
    message["id"] = page.id;
    message["url"] = page.url;
    message["title"] = page.title;
    message["html"] = page.html;
    message["saveAtOnce"] = page.saveAtOnce;
    return Text(message);
}

}  // namespace fotomanta
