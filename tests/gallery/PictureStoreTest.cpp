// The store that the previews fill and the download reads: what it gives back is what it was
// given, byte for byte, from memory or from its temporary file, and the file leaves nothing behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/ByteBuffer.h"
#include "run/PictureStore.h"
#include "run/SpilledPicture.h"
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

// The whole of `picture` read in place, `piece` bytes at a time, as a decoder reads it.
std::vector<std::uint8_t> ReadInPieces(const SpilledPicture& picture, std::size_t piece) {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> room(piece);
    for (;;) {
        const std::int64_t read = picture.ReadAt(bytes.size(), room);
        if (read <= 0)
            break;
        bytes.insert(bytes.end(), room.begin(), room.begin() + read);
    }
    return bytes;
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

TEST(PictureStoreTest, ASpilledPictureReadInPlaceGivesItsBytesAlsoAfterMorePicturesWereAdded) {
    TempDir spill;
    // Room in memory for the first of the pictures; the rest lie one after another in the file.
    PictureStore store(1500);
    store.SetSpillFolder(spill.Path().u16string());
    store.Put(u"a", Bytes(1000, 1));
    const std::vector<std::uint8_t> second = Bytes(1000, 2);
    const std::vector<std::uint8_t> third = Bytes(5000, 3);
    store.Put(u"b", second);
    const std::optional<SpilledPicture> early = store.Spilled(u"b");
    ASSERT_TRUE(early.has_value());
    store.Put(u"c", third);
    store.Put(u"d", Bytes(700, 4));
    EXPECT_FALSE(store.Spilled(u"a").has_value()) << "a picture held in memory";
    EXPECT_FALSE(store.Spilled(u"e").has_value()) << "a picture never kept";
    const struct {
        const char* address;
        const std::vector<std::uint8_t>* bytes;
    } pictures[] = {{"b", &second}, {"c", &third}};
    for (const auto& picture : pictures) {
        const std::optional<SpilledPicture> spilled =
            store.Spilled(std::u16string(picture.address, picture.address + 1));
        ASSERT_TRUE(spilled.has_value());
        EXPECT_EQ(spilled->Size(), picture.bytes->size());
        for (const std::size_t piece : {std::size_t{1}, std::size_t{333}, std::size_t{4096}}) {
            SCOPED_TRACE(testing::Message() << picture.address << " in pieces of " << piece);
            EXPECT_EQ(ReadInPieces(*spilled, piece), *picture.bytes);
        }
    }
    EXPECT_EQ(ReadInPieces(*early, 4096), second) << "the pictures added after it leave it as it was";
    std::vector<std::uint8_t> room(10, 0);
    EXPECT_EQ(early->ReadAt(995, room), 5) << "a read stops at the picture's end";
    EXPECT_EQ(std::vector<std::uint8_t>(room.begin(), room.begin() + 5),
              std::vector<std::uint8_t>(second.end() - 5, second.end()));
    EXPECT_EQ(early->ReadAt(1000, room), 0);
    EXPECT_EQ(early->ReadAt(1001, room), -1);
}

TEST(PictureStoreTest, ASpilledPictureKeepsTheFileOpenUntilItGoes) {
    TempDir spill;
    const fs::path descriptors = "/proc/self/fd";
    const std::size_t open = EntriesIn(descriptors);
    PictureStore store(0);
    store.SetSpillFolder(spill.Path().u16string());
    const std::vector<std::uint8_t> bytes = Bytes(2000, 5);
    store.Put(u"a", bytes);
    std::optional<SpilledPicture> spilled = store.Spilled(u"a");
    ASSERT_TRUE(spilled.has_value());
    store.ForgetSpilled();
    EXPECT_FALSE(store.Has(u"a"));
    EXPECT_EQ(store.SpilledBytes(), 0);
    EXPECT_EQ(ReadInPieces(*spilled, 4096), bytes) << "a decoder still reading it";
    EXPECT_EQ(EntriesIn(descriptors), open + 1);
    spilled.reset();
    EXPECT_EQ(EntriesIn(descriptors), open) << "the file goes with the last picture read from it";
    EXPECT_EQ(EntriesIn(spill.Path()), 0U);
}

// True when the file system of `folder` gives a punched hole's blocks back.
bool PunchesHoles(const fs::path& folder) {
    const std::string path = (folder / "probe").string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::unlink(path.c_str());
    const std::vector<std::uint8_t> bytes(1 << 20, 7);
    const bool punched = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
                         ::fsync(fd) == 0 &&
                         ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, 1 << 20) == 0;
    ::close(fd);
    return punched;
}

TEST(PictureStoreTest, AForgottenPictureGivesItsRoomBackAndAnotherStaysWhole) {
    TempDir spill;
    // Room in memory for the first picture; the three after it lie in the file.
    constexpr std::size_t kSize = 256 << 10;
    PictureStore store(kSize);
    store.SetSpillFolder(spill.Path().u16string());
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const char16_t* address : {u"m", u"a", u"b", u"c"}) {
        pictures.push_back(Bytes(kSize, static_cast<std::uint8_t>(pictures.size() + 1)));
        store.Put(address, pictures.back());
    }
    const std::shared_ptr<const std::vector<std::uint8_t>> reader = store.Held(u"m");
    store.Forget(u"m");
    EXPECT_FALSE(store.Has(u"m"));
    EXPECT_EQ(store.MemoryBytes(), 0U) << "the room in memory is given back";
    EXPECT_EQ(*reader, pictures[0]) << "a decoder still reading keeps its bytes";

    const std::int64_t before = store.SpillAllocatedBytes();
    EXPECT_GE(before, static_cast<std::int64_t>(3 * kSize));
    store.Forget(u"b");
    EXPECT_FALSE(store.Has(u"b"));
    if (PunchesHoles(spill.Path())) {
        EXPECT_LE(store.SpillAllocatedBytes(), before - static_cast<std::int64_t>(kSize) + 8192)
            << "the picture's range is punched out of the file";
    }
    EXPECT_EQ(Copied(store, u"a"), pictures[1]) << "the pictures beside the hole stay whole";
    EXPECT_EQ(Copied(store, u"c"), pictures[3]);
    store.Put(u"b", pictures[2]);
    EXPECT_EQ(Copied(store, u"b"), pictures[2]) << "a picture kept again after it was forgotten";

    // With the file's last picture the file goes, holes or not.
    for (const char16_t* address : {u"a", u"b", u"c"})
        store.Forget(address);
    EXPECT_EQ(store.SpillAllocatedBytes(), 0);
    EXPECT_EQ(store.SpilledBytes(), 0);
    store.Forget(u"never kept");
    store.Put(u"m", pictures[0]);
    store.Put(u"d", pictures[1]);
    EXPECT_GT(store.SpilledBytes(), 0);
    EXPECT_EQ(Copied(store, u"d"), pictures[1]) << "a new file after the last one closed";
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
