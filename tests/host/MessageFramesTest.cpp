// Framing both ways: messages cut from a stream however its bytes arrive, lengths in either byte
// order, and a message over the limit skipped whole so that the next one still reads.
#include "host/MessageFrames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fotomanta::test {
namespace {

// The span borrows the storage of `text` and owns nothing. A temporary passed in, as the callers
// below do, lives until the full expression ends, so it covers the `Add` call and no more.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Everything `reader` gives once `stream` has come in pieces of `piece` bytes: each message's
// bytes, or "<too long N>".
std::vector<std::string> Cut(FrameReader reader, const std::string& stream, std::size_t piece) {
    std::vector<std::string> messages;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        reader.Add(Bytes(stream.substr(at, piece)));
        // One piece can complete several messages, so the reader is drained after each `Add`. An
        // empty message is still a frame and does not end the loop; only an empty optional does.
        while (std::optional<Frame> frame = reader.Next())
            messages.push_back(frame->tooLong ? "<too long " + std::to_string(frame->length) + ">"
                                              : frame->bytes);
    }
    return messages;
}

TEST(MessageFramesTest, MessagesComeOutWholeWhateverThePiecesTheStreamArrivesIn) {
    const std::string stream =
        FrameMessage("{\"a\":1}", FrameOrder::Little) + FrameMessage("", FrameOrder::Little) +
        FrameMessage(std::string(70000, 'x'), FrameOrder::Little) + FrameMessage("最后", FrameOrder::Little);
    const std::vector<std::string> expected{"{\"a\":1}", "", std::string(70000, 'x'), "最后"};
    // Pieces of 1 and 3 bytes split the four-byte length itself. The first 4096 bytes hold both
    // short messages (11 and 4 bytes framed) and the start of the long one.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}, stream.size()}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        EXPECT_EQ(Cut(FrameReader(FrameOrder::Little, 1 << 20), stream, piece), expected);
    }
}

TEST(MessageFramesTest, TheLengthIsInTheOrderAsked) {
    // The explicit size 7 keeps the zero bytes, at which a plain literal would be cut.
    EXPECT_EQ(FrameMessage("abc", FrameOrder::Little), std::string("\x03\0\0\0abc", 7));
    // Comparing with the bytes of an integer in memory makes the check hold on a machine of either
    // byte order.
    const std::uint32_t three = 3;
    EXPECT_EQ(FrameMessage("abc", FrameOrder::Native).substr(0, 4),
              std::string(reinterpret_cast<const char*>(&three), 4));
    // 0x0100 bytes read little-endian is 256, not 65536.
    FrameReader reader(FrameOrder::Little, 1 << 20);
    reader.Add(Bytes(std::string("\0\x01\0\0", 4) + std::string(256, 'y')));
    const std::optional<Frame> frame = reader.Next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->bytes.size(), 256u);
}

TEST(MessageFramesTest, AMessageOverTheLimitIsToldAndSkippedWholeAndTheNextOneReads) {
    // With a limit of 100, 101 bytes are refused and exactly 100 still pass.
    const std::string stream = FrameMessage(std::string(101, 'x'), FrameOrder::Little) +
                               FrameMessage("next", FrameOrder::Little) +
                               FrameMessage(std::string(100, 'z'), FrameOrder::Little);
    // In pieces of 7, the first brings the length and 3 bytes of the body, so the other 98 must be
    // dropped across later calls.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, stream.size()}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        EXPECT_EQ(Cut(FrameReader(FrameOrder::Little, 100), stream, piece),
                  (std::vector<std::string>{"<too long 101>", "next", std::string(100, 'z')}));
    }
}

TEST(MessageFramesTest, AStreamEndingInsideAMessageIsPartial) {
    FrameReader reader(FrameOrder::Little, 100);
    EXPECT_FALSE(reader.Partial());
    const std::string framed = FrameMessage("hello", FrameOrder::Little);
    // Six bytes are the whole length and "he"; the failed `Next` must keep them for "hello" to
    // come out.
    reader.Add(Bytes(framed.substr(0, 6)));
    EXPECT_FALSE(reader.Next());
    EXPECT_TRUE(reader.Partial());
    reader.Add(Bytes(framed.substr(6)));
    EXPECT_EQ(reader.Next()->bytes, "hello");
    EXPECT_FALSE(reader.Partial());
}

}  // namespace
}  // namespace fotomanta::test
