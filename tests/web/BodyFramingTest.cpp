#include "web/BodyFraming.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/Error.h"
#include "web/InMemoryByteSource.h"

namespace fotomanta {
namespace {

using Kind = BodyFraming::Kind;

TEST(BodyFramingTest, FramingFollowsTransferEncodingThenContentLength) {
    struct Case {
        const char* headers;
        BodyFraming expected;
    };
    const Case cases[] = {
        {"Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", {Kind::Chunked, 0}},
        {"Transfer-Encoding: gzip, CHUNKED\r\n", {Kind::Chunked, 0}},
        {"Content-Length: 5\r\n", {Kind::Length, 5}},
        {"Content-Length: 5000000000\r\n", {Kind::Length, 5'000'000'000}},
        {"Content-Length: 99999999999999999999999\r\n",
         {Kind::Length, std::numeric_limits<std::int64_t>::max()}},
        {"Content-Length: 0\r\n", {Kind::None, 0}},
        {"Content-Length: -1\r\n", {Kind::UntilClose, 0}},
        {"Content-Length: five\r\n", {Kind::UntilClose, 0}},
        {"Content-Length: 5x\r\n", {Kind::UntilClose, 0}},
        {"", {Kind::UntilClose, 0}},
        {"Content-Length: 7\r\nContent-Length: 0\r\n", {Kind::Length, 7}},
        {"Content-Length:  7 \r\n", {Kind::Length, 7}},
        {"Content-Length: 007\r\n", {Kind::Length, 7}},
        {"Content-Length: +5\r\n", {Kind::UntilClose, 0}},
        {"Content-Length: 0x10\r\n", {Kind::UntilClose, 0}},
        {"Content-Length: -99999999999999999999\r\n", {Kind::UntilClose, 0}},
        {"Content-Length: \r\n", {Kind::UntilClose, 0}},
        {"Transfer-Encoding: Chunked, gzip\r\nContent-Length: 5\r\n", {Kind::Chunked, 0}},
        {"Transfer-Encoding: gzip\r\nContent-Length: 5\r\n", {Kind::Length, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers);
        InMemoryByteSource source("HTTP/1.1 200 OK\r\n" + std::string(c.headers) + "\r\n");
        AnswerReader reader(source);
        const BodyFraming framing = FramingOf(reader.ReadHead());
        EXPECT_EQ(static_cast<int>(framing.kind), static_cast<int>(c.expected.kind));
        EXPECT_EQ(framing.length, c.expected.length);
    }
}

TEST(BodyFramingTest, ChunkSizeLineIsTheHexNumberInFrontOfTheFirstSpace) {
    // Each size line is followed by ten bytes; a size that does not read as hex counts as 0 and
    // ends the body there.
    struct Case {
        const char* sizeLine;
        std::size_t expected;
    };
    const Case cases[] = {
        {"a", 10}, {"A", 10}, {"00A", 10}, {"A ", 10}, {"A;name=value", 10}, {"A junk", 10}, {"  A", 0},
        {"zz", 0}, {"-A", 0}, {"0xA", 0},  {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeLine);
        InMemoryByteSource source(std::string(c.sizeLine) + "\r\n0123456789\r\n0\r\n\r\n",
                                  InMemoryByteSource::Ending::Close, 1);
        AnswerReader reader(source);
        ByteBuffer body;
        ReadChunkedBody(reader, &body);
        EXPECT_EQ(std::string(body.Bytes().begin(), body.Bytes().end()),
                  std::string("0123456789", c.expected));
    }
}

TEST(BodyFramingTest, DroppedBodiesAreReadWithoutADestination) {
    InMemoryByteSource source("4\r\nabcd\r\n0\r\n\r\nNEXT", InMemoryByteSource::Ending::Close, 3);
    AnswerReader reader(source);
    ReadBody(reader, {Kind::Chunked, 0}, nullptr);
    EXPECT_EQ(reader.ReadLine(), std::nullopt);  // "NEXT" has no line end
    EXPECT_TRUE(reader.EndOfStream());
}

TEST(BodyFramingTest, ChunkedBodyMayEndWithTheCloseAfterTheLastChunk) {
    InMemoryByteSource source("1\r\na\r\n0\r\n", InMemoryByteSource::Ending::Close);
    AnswerReader reader(source);
    ByteBuffer body;
    ReadBody(reader, {Kind::Chunked, 0}, &body);
    EXPECT_EQ(body.Size(), 1);
}

// A bound of ten bytes: a body of ten is read whole in every framing; one byte more fails in words,
// a declared length before any byte of the body is read, the others no further than the bound
// (and the one byte that tells the close-delimited body goes on).
TEST(BodyFramingTest, BodyPastItsBoundFailsWithoutBeingReadFurther) {
    const std::string tail(1000, 'z');
    struct Case {
        const char* name;
        BodyFraming framing;
        std::string bytes;
        std::string failure;  // empty: none
        std::string body;     // what the destination holds afterwards
        std::size_t unread;   // bytes of the source left unread, at least (lines are read ahead)
    };
    const Case cases[] = {
        {"declared length at the bound", {Kind::Length, 10}, "0123456789" + tail, "", "0123456789", 1000},
        {"declared length past the bound",
         {Kind::Length, 11},
         "0123456789a" + tail,
         "the answer is 11 bytes, more than 10 bytes",
         "",
         1011},
        {"chunks up to the bound",
         {Kind::Chunked, 0},
         "4\r\n0123\r\n6\r\n456789\r\n0\r\n\r\n" + tail,
         "",
         "0123456789",
         0},
        {"a chunk past the bound",
         {Kind::Chunked, 0},
         "4\r\n0123\r\n7\r\n456789a\r\n0\r\n\r\n" + tail,
         "the answer is more than 10 bytes",
         "0123",
         1000},
        {"until the close at the bound", {Kind::UntilClose, 0}, "0123456789", "", "0123456789", 0},
        {"until the close past the bound",
         {Kind::UntilClose, 0},
         "0123456789a" + tail,
         "the answer is more than 10 bytes",
         "0123456789",
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryByteSource source(c.bytes, InMemoryByteSource::Ending::Close, 3);
        AnswerReader reader(source);
        ByteBuffer body;
        std::string failure;
        try {
            ReadBody(reader, c.framing, &body, 10);
        } catch (const Error& error) {
            failure = error.what();
        }
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(std::string(body.Bytes().begin(), body.Bytes().end()), c.body);
        EXPECT_GE(source.Remaining(), c.unread);
    }

    // A bound of whole mebibytes is said in them.
    InMemoryByteSource source("x");
    AnswerReader reader(source);
    ByteBuffer body;
    try {
        ReadBody(reader, {Kind::Length, (32 << 20) + 1}, &body, 32 << 20);
        ADD_FAILURE() << "no failure";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "the answer is 33554433 bytes, more than 32 MiB");
    }
}

}  // namespace
}  // namespace fotomanta
