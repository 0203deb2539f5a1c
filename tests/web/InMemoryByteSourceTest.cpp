// The scripted byte source measures waits against its script instead of the wall clock.
#include "web/InMemoryByteSource.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace fotomanta {
namespace {

using namespace std::chrono_literals;
using Ending = InMemoryByteSource::Ending;

std::string ReadSome(InMemoryByteSource& source) {
    std::array<std::uint8_t, 16> room{};
    const std::size_t got = source.Read(room);
    return {room.begin(), room.begin() + static_cast<std::ptrdiff_t>(got)};
}

TEST(InMemoryByteSourceTest, PausedBytesBecomeReadableOnceTheWaitsReachThePause) {
    InMemoryByteSource source({{0ms, "head"}, {150ms, "body"}}, Ending::Silent, 4096);
    EXPECT_TRUE(source.WaitReadable(0ms));
    EXPECT_EQ(ReadSome(source), "head");  // a piece never runs into the paused stretch
    EXPECT_FALSE(source.WaitReadable(100ms));
    EXPECT_EQ(source.Elapsed(), 100ms);
    EXPECT_FALSE(source.WaitReadable(49ms));
    EXPECT_TRUE(source.WaitReadable(1ms));
    EXPECT_EQ(source.Elapsed(), 150ms);
    EXPECT_EQ(ReadSome(source), "body");
    EXPECT_EQ(source.Remaining(), 0u);
    // A silent peer sends nothing more: the whole wait passes.
    EXPECT_FALSE(source.WaitReadable(10ms));
    EXPECT_EQ(source.Elapsed(), 160ms);
}

TEST(InMemoryByteSourceTest, ReadWaitsOutTheRestOfAPauseAndAnEndIsReadableAtOnce) {
    InMemoryByteSource source({{0ms, "a"}, {5000ms, "b"}}, Ending::Close, 4096);
    EXPECT_EQ(ReadSome(source), "a");
    EXPECT_FALSE(source.WaitReadable(1000ms));
    EXPECT_EQ(source.Remaining(), 1u);
    EXPECT_EQ(ReadSome(source), "b");
    EXPECT_EQ(source.Elapsed(), 5000ms);
    EXPECT_TRUE(source.WaitReadable(100ms));
    EXPECT_EQ(source.Elapsed(), 5000ms);
    EXPECT_EQ(ReadSome(source), "");
}

}  // namespace
}  // namespace fotomanta
