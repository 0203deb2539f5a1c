#include "common/ByteBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/Error.h"

namespace fotomanta {
namespace {

std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Content(const ByteBuffer& buffer) {
    const auto bytes = buffer.Bytes();
    return {bytes.begin(), bytes.end()};
}

TEST(ByteBuffer, NewBufferIsEmptyAtPositionZero) {
    ByteBuffer buffer;
    EXPECT_EQ(buffer.Size(), 0);
    EXPECT_EQ(buffer.Position(), 0);
    EXPECT_TRUE(buffer.Bytes().empty());
}

TEST(ByteBuffer, WriteOverwritesExtendsAndAdvances) {
    ByteBuffer buffer;
    buffer.Write(AsBytes("abcdef"));
    buffer.SetPosition(2);
    buffer.Write(AsBytes("XY"));
    EXPECT_EQ(Content(buffer), "abXYef");
    EXPECT_EQ(buffer.Position(), 4);
    buffer.Write(AsBytes("1234"));
    EXPECT_EQ(Content(buffer), "abXY1234");
    EXPECT_EQ(buffer.Size(), 8);
    EXPECT_EQ(buffer.Position(), 8);
}

TEST(ByteBuffer, SettingThePositionChangesNeitherContentNorSize) {
    ByteBuffer buffer;
    buffer.Write(AsBytes("abc"));
    buffer.SetPosition(0);
    EXPECT_EQ(Content(buffer), "abc");
    buffer.SetPosition(10);
    EXPECT_EQ(buffer.Size(), 3);
    EXPECT_THROW(buffer.SetPosition(-1), Error);
    EXPECT_EQ(buffer.Position(), 10);
}

TEST(ByteBuffer, WriteBehindTheEndFillsTheGapWithZeros) {
    ByteBuffer buffer;
    buffer.Write(AsBytes("ab"));
    buffer.SetPosition(4);
    buffer.Write(AsBytes("z"));
    EXPECT_EQ(Content(buffer), std::string("ab\0\0z", 5));
}

TEST(ByteBuffer, SetSizeCutsOrGrowsAndKeepsThePosition) {
    ByteBuffer buffer;
    buffer.Write(AsBytes("abcdef"));
    buffer.SetSize(3);
    EXPECT_EQ(Content(buffer), "abc");
    EXPECT_EQ(buffer.Position(), 6);
    buffer.SetSize(5);
    EXPECT_EQ(Content(buffer), std::string("abc\0\0", 5));
    // Bytes cut off and grown again come back as zeros, not as the old content.
    buffer.SetSize(1);
    buffer.SetSize(3);
    EXPECT_EQ(Content(buffer), std::string("a\0\0", 3));
}

TEST(ByteBuffer, PreparedRoomCountsOnlyWhenCommitted) {
    ByteBuffer buffer;
    buffer.Write(AsBytes("abcdef"));
    buffer.SetPosition(1);
    auto room = buffer.PrepareWrite(8);
    ASSERT_EQ(room.size(), 8u);
    EXPECT_EQ(buffer.Size(), 6);
    room[0] = 'X';
    room[1] = 'Y';
    buffer.CommitWrite(2);
    EXPECT_EQ(Content(buffer), "aXYdef");
    EXPECT_EQ(buffer.Position(), 3);
}

TEST(ByteBuffer, GrowthKeepsEarlierContent) {
    ByteBuffer buffer;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string piece = std::to_string(i);
        buffer.Write(AsBytes(piece));
        expected += piece;
    }
    buffer.Reserve(1 << 20);
    EXPECT_EQ(Content(buffer), expected);
}

TEST(ByteBuffer, RefusesToGrowPastThe32BitLimit) {
    ByteBuffer buffer;
    buffer.SetPosition(0x7FFFFFFF);
    EXPECT_THROW(buffer.Write(AsBytes("x")), Error);
    EXPECT_THROW(buffer.PrepareWrite(1), Error);
    EXPECT_EQ(buffer.Size(), 0);
}

// A long body passes through: each time the content reaches the threshold it goes to the drain
// whole and in order, and the buffer starts again from nothing.
TEST(ByteBuffer, DrainTakesTheContentWheneverItIsFull) {
    ByteBuffer buffer;
    std::string drained;
    std::vector<std::size_t> pieces;
    buffer.SetDrain(
        [&](std::span<const std::uint8_t> bytes) {
            drained.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            pieces.push_back(bytes.size());
        },
        1000);
    std::string expected;
    for (int i = 0; i < 10; ++i) {
        const std::string piece(300, static_cast<char>('a' + i));
        if (i % 2 == 0) {
            buffer.Write(AsBytes(piece));
        } else {
            auto room = buffer.PrepareWrite(300);
            std::copy(piece.begin(), piece.end(), room.begin());
            buffer.CommitWrite(300);
        }
        expected += piece;
    }
    EXPECT_EQ(pieces, (std::vector<std::size_t>{1200, 1200}));
    EXPECT_EQ(buffer.Size(), 600);
    EXPECT_EQ(buffer.Position(), 600);
    EXPECT_EQ(drained + Content(buffer), expected);
}

// Content behind the position (a write in the middle) is not drained until it is written past.
TEST(ByteBuffer, DrainWaitsForThePositionToReachTheEnd) {
    ByteBuffer buffer;
    std::size_t drains = 0;
    buffer.SetDrain([&](std::span<const std::uint8_t>) { ++drains; }, 4);
    buffer.Write(AsBytes("ab"));
    buffer.SetSize(6);
    buffer.SetPosition(0);
    buffer.Write(AsBytes("xyz"));
    EXPECT_EQ(drains, 0u);
    EXPECT_EQ(Content(buffer), std::string("xyz\0\0\0", 6));
    buffer.Write(AsBytes("123"));
    EXPECT_EQ(drains, 1u);
    EXPECT_EQ(buffer.Size(), 0);
}

}  // namespace
}  // namespace fotomanta
