#include "common/ByteBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

}  // namespace
}  // namespace fotomanta
