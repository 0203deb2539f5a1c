// The store that the previews fill and the download reads: what it gives back is what it was
// given, byte for byte, from memory or from its temporary file, and the file leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/ByteBuffer.h"
#include "run/PictureStore.h"
#include "support/TempDir.h"

namespace fotomanta::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

std::vector<std::uint8_t> Copied(const PictureStore& store, const std::u16string& address) {
    ByteBuffer buffer;
    if (!store.CopyInto(address, buffer))
        return {};
    return {buffer.Bytes().begin(), buffer.Bytes().end()};
}

std::size_t EntriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(PictureStoreTest, PicturesBeyondTheBudgetGoToAFileThatLeavesNothingBehind) {
    TempDir spill;
    // Room in memory for two of the five pictures of 1000 bytes.
    PictureStore store(2500);
    store.SetSpillFolder(spill.Path().u16string());
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int i = 0; i < 5; ++i) {
        pictures.push_back(Bytes(1000, static_cast<std::uint8_t>(i)));
        store.Put(u"https://img.example/" + std::u16string(1, static_cast<char16_t>(u'1' + i)),
                  pictures.back());
    }
    EXPECT_EQ(store.MemoryBytes(), 2000U);
    EXPECT_EQ(store.SpilledBytes(), 3000);
    EXPECT_EQ(EntriesIn(spill.Path()), 0U) << "the file's name goes as soon as it is open";
    for (int i = 0; i < 5; ++i) {
        const std::u16string address =
            u"https://img.example/" + std::u16string(1, static_cast<char16_t>(u'1' + i));
        SCOPED_TRACE(i);
        EXPECT_TRUE(store.Has(address));
        EXPECT_EQ(Copied(store, address), pictures[static_cast<std::size_t>(i)]);
    }
    store.Clear();
    EXPECT_FALSE(store.Has(u"https://img.example/1"));
    EXPECT_EQ(store.MemoryBytes(), 0U);
    EXPECT_EQ(store.SpilledBytes(), 0);
}

TEST(PictureStoreTest, ACopyLandsAtTheBuffersPositionAndAPictureIsKeptOnce) {
    PictureStore store(100);
    const std::vector<std::uint8_t> first = Bytes(10, 1);
    store.Put(u"a", first);
    store.Put(u"a", Bytes(20, 2));
    EXPECT_EQ(store.MemoryBytes(), 10U) << "the second Put of the same address keeps the first";
    ByteBuffer buffer;
    buffer.Write(std::vector<std::uint8_t>{9, 9});
    ASSERT_TRUE(store.CopyInto(u"a", buffer));
    std::vector<std::uint8_t> expected{9, 9};
    expected.insert(expected.end(), first.begin(), first.end());
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.Bytes().begin(), buffer.Bytes().end()), expected);
    EXPECT_FALSE(store.CopyInto(u"b", buffer));
    EXPECT_EQ(buffer.Size(), 12) << "nothing written for a picture not kept";
}

TEST(PictureStoreTest, OnlyAPictureHeldInMemoryIsSharedAndItOutlivesTheStoresForgetting) {
    TempDir spill;
    // Room in memory for the first of the two pictures.
    PictureStore store(1500);
    store.SetSpillFolder(spill.Path().u16string());
    const std::vector<std::uint8_t> first = Bytes(1000, 3);
    store.Put(u"a", first);
    store.Put(u"b", Bytes(1000, 4));
    const std::shared_ptr<const std::vector<std::uint8_t>> held = store.Held(u"a");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(*held, first);
    EXPECT_EQ(store.Held(u"b"), nullptr) << "a picture in the temporary file is not in memory";
    EXPECT_EQ(store.Held(u"c"), nullptr) << "a picture never kept";
    store.Clear();
    EXPECT_EQ(*held, first) << "a reader keeps what it was given";
}

TEST(PictureStoreTest, ASpillFolderThatCannotTakeAFileFallsBackToTheSystemsOwn) {
    PictureStore store(0);
    store.SetSpillFolder(u"/nonexistent/folder/of/the/test");
    const std::vector<std::uint8_t> bytes = Bytes(300, 3);
    store.Put(u"a", bytes);
    EXPECT_EQ(store.MemoryBytes(), 0U);
    EXPECT_EQ(Copied(store, u"a"), bytes);
}

}  // namespace
}  // namespace fotomanta::test
