// Feeds the browser's stream, cut in pieces, to the host's frame reader and every message it
// gives to the message reader. First byte: the size of the pieces; the rest: the stream. Checks
// that each message read is a page or hello with a web address whose text the host hands on reads
// back the same, and that each refusal is an error message in words.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "host/BrowserMessage.h"
#include "host/MessageFrames.h"

namespace {

using fotomanta::BrowserMessage;

void CheckMessage(const std::string& bytes) {
    const fotomanta::MessageReading reading = fotomanta::ReadBrowserMessage(bytes);
    if (!reading.message) {
        FUZZ_CHECK(!reading.problem.empty());
        const std::optional<fotomanta::ReplyHead> head =
            fotomanta::ReadReplyHead(fotomanta::ErrorMessage(reading.id, reading.problem));
        FUZZ_CHECK(head && head->type == "error" && head->id == reading.id);
        return;
    }
    const BrowserMessage& message = *reading.message;
    if (message.type == BrowserMessage::Type::Hello)
        return;
    std::string scheme = message.url.substr(0, message.url.find("://"));
    for (char& c : scheme)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    FUZZ_CHECK(scheme == "http" || scheme == "https");
    FUZZ_CHECK(!message.id.empty() && message.id.size() <= 64 && !message.html.empty());
    const fotomanta::MessageReading again = fotomanta::ReadBrowserMessage(fotomanta::PageMessage(message));
    FUZZ_CHECK(again.message && again.message->id == message.id && again.message->url == message.url &&
               again.message->title == message.title && again.message->html == message.html &&
               again.message->saveAtOnce == message.saveAtOnce);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t piece = std::size_t{data[0]} + 1;
    std::span<const std::uint8_t> stream(data + 1, size - 1);
    // A small limit, so that the skipping of a message too long is reached.
    fotomanta::FrameReader reader(fotomanta::FrameOrder::Native, 4096);
    std::size_t consumed = 0;
    while (!stream.empty()) {
        const std::span<const std::uint8_t> next = stream.first(std::min(piece, stream.size()));
        stream = stream.subspan(next.size());
        reader.Add(next);
        while (std::optional<fotomanta::Frame> frame = reader.Next()) {
            FUZZ_CHECK(frame->tooLong == (frame->length > 4096));
            FUZZ_CHECK(frame->tooLong || frame->bytes.size() == frame->length);
            consumed += 4 + frame->length;
            if (!frame->tooLong)
                CheckMessage(frame->bytes);
        }
    }
    // Every byte is in a message given or in one not yet whole; a message too long is told as
    // soon as its length is read, before its bytes have come.
    FUZZ_CHECK(consumed == size - 1 || reader.Partial());
    return 0;
}
