#include "web/BodyFraming.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "common/DecimalText.h"
#include "common/Error.h"

namespace fotomanta {
namespace {

constexpr std::int64_t kMaxBufferBytes = std::numeric_limits<std::int32_t>::max();
// A declared length is trusted with memory only up to this much; beyond it the buffer grows as
// bytes actually arrive, so a hostile length costs nothing the body does not bring.
constexpr std::int64_t kMostReservedAhead = 64 * 1024 * 1024;

[[noreturn]] void ThrowCutShort() {
    throw Error(u"Connection Closed Gracefully.");
}

// A bound as people write it: "32 MiB" for whole mebibytes, else "1000 bytes".
std::u16string BoundText(std::int64_t bytes) {
    constexpr std::int64_t kMebibyte = std::int64_t{1} << 20;
    return bytes % kMebibyte == 0 ? DecimalText(bytes / kMebibyte) + u" MiB" : DecimalText(bytes) + u" bytes";
}

[[noreturn]] void ThrowLongerThan(std::int64_t mostBytes) {
    throw Error(u"the answer is more than " + BoundText(mostBytes));
}

// Prepares the destination for a stretch of `length` bytes: cuts what lies behind the position
// and makes room in one step.
void BeginStretch(ByteBuffer* destination, std::int64_t length) {
    if (destination == nullptr)
        return;
    const std::int64_t position = destination->Position();
    if (length > kMaxBufferBytes - position)
        throw Error(u"Answer body too large for the byte buffer.");
    // Room first, so that closing a gap behind the size costs no allocation of its own.
    destination->Reserve(static_cast<std::int32_t>(position + std::min(length, kMostReservedAhead)));
    destination->SetSize(destination->Position());
}

void CutBehindPosition(ByteBuffer* destination) {
    if (destination != nullptr && destination->Size() > destination->Position()) {
        destination->SetSize(destination->Position());
    }
}

// A chunk-size line: the hexadecimal number in front of the first space (RFC 2616, section
// 3.6.1, also in front of a chunk extension); 0 when it is not one; the largest value on overflow.
std::int64_t ChunkSizeOf(std::string_view line) {
    line = line.substr(0, line.find_first_of(" ;"));
    std::uint64_t size = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), size, 16);
    if (line.empty() || end != line.data() + line.size())
        return 0;
    if (error == std::errc::result_out_of_range ||
        size > std::uint64_t{std::numeric_limits<std::int64_t>::max()}) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (error != std::errc())
        return 0;
    return static_cast<std::int64_t>(size);
}

void ReadStretch(AnswerReader& reader, ByteBuffer* destination, std::int64_t length, bool cutShortFails) {
    BeginStretch(destination, length);
    const std::int64_t got = reader.ReadBytes(destination, length);
    CutBehindPosition(destination);
    if (got < length && cutShortFails)
        ThrowCutShort();
}

// Reads up to `mostBytes` until the stream ends; one byte more tells a body that goes on past the
// bound from one that ends there.
void ReadUntilCloseWithin(AnswerReader& reader, ByteBuffer* destination, std::int64_t mostBytes) {
    reader.ReadBytes(destination, mostBytes);
    if (!reader.EndOfStream() && reader.ReadBytes(nullptr, 1) > 0)
        ThrowLongerThan(mostBytes);
}

}  // namespace

BodyFraming FramingOf(const AnswerHead& head) {
    if (LowerCase(head.Value("Transfer-Encoding")).find("chunked") != std::string::npos)
        return {BodyFraming::Kind::Chunked, 0};

    const std::string text(TrimBlanks(head.Value("Content-Length")));
    std::int64_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    const bool allDigits = !text.empty() && end == text.data() + text.size();
    if (allDigits && error == std::errc::result_out_of_range && text.front() != '-') {
        // Longer than any 64-bit length: no buffer can take it, and saying so beats reading to the close.
        return {BodyFraming::Kind::Length, std::numeric_limits<std::int64_t>::max()};
    }
    if (!allDigits || error != std::errc() || length < 0)
        return {BodyFraming::Kind::UntilClose, 0};
    if (length == 0)
        return {BodyFraming::Kind::None, 0};
    return {BodyFraming::Kind::Length, length};
}

void ReadChunkedBody(AnswerReader& reader, ByteBuffer* destination, std::int64_t mostBytes) {
    // Unbounded, a chunk too long for the buffer fails as the buffer says, whatever came before it.
    const bool bounded = mostBytes != kAnyBodyLength;
    std::int64_t room = mostBytes;
    for (;;) {
        const auto sizeLine = reader.ReadLine();
        if (!sizeLine)
            ThrowCutShort();
        const std::int64_t size = ChunkSizeOf(*sizeLine);
        if (size == 0)
            break;
        if (bounded) {
            if (size > room)
                ThrowLongerThan(mostBytes);
            room -= size;
        }
        ReadStretch(reader, destination, size, true);
        if (!reader.ReadLine())
            ThrowCutShort();  // the CR LF behind the chunk data
    }
    // The trailer (RFC 2616, section 3.6.1) ends with an empty line; a server that closes instead
    // has still sent the whole body.
    while (auto line = reader.ReadLine()) {
        if (line->empty())
            break;
    }
}

void ReadBody(AnswerReader& reader, const BodyFraming& framing, ByteBuffer* destination,
              std::int64_t mostBytes) {
    try {
        switch (framing.kind) {
            case BodyFraming::Kind::None:
                return;
            case BodyFraming::Kind::Chunked:
                return ReadChunkedBody(reader, destination, mostBytes);
            // A server that closes before the declared length has arrived leaves a shorter body, no failure.
            case BodyFraming::Kind::Length:
                if (framing.length > mostBytes)
                    throw Error(u"the answer is " + DecimalText(framing.length) + u" bytes, more than " +
                                BoundText(mostBytes));
                return ReadStretch(reader, destination, framing.length, false);
            case BodyFraming::Kind::UntilClose:
                if (mostBytes == kAnyBodyLength)
                    reader.ReadToEnd(destination);
                else
                    ReadUntilCloseWithin(reader, destination, mostBytes);
                return CutBehindPosition(destination);
        }
    } catch (...) {
        // The bytes that arrived before the failure stay; nothing older remains behind them.
        CutBehindPosition(destination);
        throw;
    }
}

}  // namespace fotomanta
