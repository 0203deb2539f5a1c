/*
 * Saves small buffers into a temporary folder, reads the files back and compares the exact text of
 * the Error that a failed save raises. The failures come from paths that the system refuses, from
 * a lock held through a second descriptor, from faults injected by a FileFaultScope and from a
 * small full disk. FailureOf turns a raised Error into its message, so the tests can compare
 * success and failure as plain strings.
 */
#include "platform/SaveToFile.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "common/Error.h"
#include "common/Utf.h"
#include "platform/FileFaults.h"
#include "support/FolderFiles.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

using test::ReadFile;

std::u16string U16(const std::filesystem::path& path) {
    return Utf8ToUtf16(path.string());
}

ByteBuffer BufferOf(std::string_view bytes) {
    ByteBuffer buffer;
    buffer.Write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    return buffer;
}

// The message of the failure that `save` raises, or "" when it raises none.
template <typename F>
std::string FailureOf(F save) {
    try {
        save();
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

TEST(SaveToFileTest, WritesTheWholeContentWhateverThePosition) {
    test::TempDir dir;
    // The explicit length 8 keeps the zero byte and what follows it; without it the string would
    // end after two bytes.
    ByteBuffer buffer = BufferOf(std::string("\xff\xd8\0\x01jpeg", 8));
    // A save that began at the position would lose the first three bytes. The position must also
    // still be 3 afterwards.
    buffer.SetPosition(3);
    SaveToFile(buffer, U16(dir.Path() / "1.jpg"));
    EXPECT_EQ(ReadFile(dir.Path() / "1.jpg"), std::string("\xff\xd8\0\x01jpeg", 8));
    EXPECT_EQ(buffer.Position(), 3);
}

TEST(SaveToFileTest, EmptiesAnExistingFile) {
    test::TempDir dir;
    SaveToFile(BufferOf("a much longer picture"), U16(dir.Path() / "1.jpg"));
    // The second content is shorter than the first, so any byte left from the old file would show
    // behind "short".
    SaveToFile(BufferOf("short"), U16(dir.Path() / "1.jpg"));
    EXPECT_EQ(ReadFile(dir.Path() / "1.jpg"), "short");
    // An empty buffer is saved too: the file stays, with a length of zero, instead of keeping
    // "short".
    SaveToFile(ByteBuffer(), U16(dir.Path() / "1.jpg"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "1.jpg"));
    EXPECT_EQ(ReadFile(dir.Path() / "1.jpg"), "");
}

TEST(SaveToFileTest, CreateFailureNamesTheFullPathAndTheSystemText) {
    test::TempDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    // Read back from the system, since the temporary path may run through a symbolic link and the
    // message is compared with the resolved form.
    const std::string cwd = std::filesystem::current_path().string();
    // The path is shortened as text: "missing" does not exist, yet it cancels out with "..", which
    // leaves gone/1.jpg under the current directory.
    const std::string message = FailureOf([] { SaveToFile(BufferOf("x"), u"./missing/../gone/1.jpg"); });
    // The current directory belongs to the whole process, so it is put back before the check.
    std::filesystem::current_path(previous);
    EXPECT_EQ(message, "Cannot create file \"" + cwd + "/gone/1.jpg\". No such file or directory");
}

TEST(SaveToFileTest, CreateRefusalsGiveTheSystemsText) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.Path() / "folder");
    std::ofstream(dir.Path() / "file") << "x";
    struct Case {
        std::filesystem::path path;
        std::string text;
    };
    // The last name has 304 bytes, more than the 255 that common Linux file systems allow for one
    // name.
    const Case cases[] = {
        {dir.Path() / "missing" / "1.jpg", "No such file or directory"},
        {dir.Path() / "folder", "Is a directory"},
        {dir.Path() / "file" / "1.jpg", "Not a directory"},
        {dir.Path() / (std::string(300, 'a') + ".jpg"), "File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FailureOf([&] { SaveToFile(BufferOf("x"), U16(c.path)); }),
                  "Cannot create file \"" + c.path.string() + "\". " + c.text);
    }
    // A refused save neither makes the missing folder nor touches the file that stood where a
    // folder was needed.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing"));
    EXPECT_EQ(ReadFile(dir.Path() / "file"), "x");
}

// Counts the entries of /proc/self/fd. The descriptor used for the listing itself is counted as
// well, so the number is good only for comparing two calls.
std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator()));
}

TEST(SaveToFileTest, ClosesTheFileHoweverItEnds) {
    test::TempDir dir;
    const auto held = dir.Path() / "held.jpg";
    std::ofstream(held) << "theirs";
    const int other = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    // Taken after `other` is opened, so that the test's own descriptor is in both counts.
    const std::size_t before = OpenDescriptors();

    SaveToFile(BufferOf("ok"), U16(dir.Path() / "1.jpg"));
    SaveToFile(ByteBuffer(), U16(dir.Path() / "2.jpg"));
    EXPECT_NE(FailureOf([&] { SaveToFile(BufferOf("x"), U16(dir.Path() / "no" / "3.jpg")); }), "");
    EXPECT_NE(FailureOf([&] { SaveToFile(BufferOf("x"), U16(held)); }), "");
    {
        // The first write stops after one of the three bytes, which covers the way out after the
        // file has been opened and partly written. The block ends the faults before the
        // descriptors are counted.
        FileFaults faults;
        faults.shortWriteAt = 1;
        faults.writeLimit = 1;
        FileFaultScope scope(faults);
        EXPECT_EQ(FailureOf([&] { SaveToFile(BufferOf("xyz"), U16(dir.Path() / "4.jpg")); }),
                  "Stream write error");
    }
    EXPECT_EQ(OpenDescriptors(), before);
    ::close(other);
}

TEST(SaveToFileTest, InjectedCreateFailureHitsTheChosenCall) {
    test::TempDir dir;
    FileFaults faults;
    // Calls are counted from 1: the save of "one" goes through and the save of "two" is refused
    // before its file exists.
    faults.createAt = 2;
    faults.createErrno = EROFS;
    FileFaultScope scope(faults);
    SaveToFile(BufferOf("one"), U16(dir.Path() / "1.jpg"));
    const std::string message = FailureOf([&] { SaveToFile(BufferOf("two"), U16(dir.Path() / "2.jpg")); });
    EXPECT_EQ(message,
              "Cannot create file \"" + (dir.Path() / "2.jpg").string() + "\". Read-only file system");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "2.jpg"));
    EXPECT_EQ(ReadFile(dir.Path() / "1.jpg"), "one");
}

TEST(SaveToFileTest, FileHeldByAnotherProgramIsASharingViolationAndStaysIntact) {
    test::TempDir dir;
    const auto path = dir.Path() / "1.jpg";
    std::ofstream(path) << "theirs";
    // flock locks belong to the open file description, so a second open stands for another program.
    const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    const std::string message = FailureOf([&] { SaveToFile(BufferOf("ours"), U16(path)); });
    ::close(other);
    EXPECT_EQ(message,
              "Cannot create file \"" + path.string() +
                  "\". The process cannot access the file because it is being used by another process");
    // The lock must be tried before the file is emptied; opening it with truncation would already
    // have destroyed the other program's content.
    EXPECT_EQ(ReadFile(path), "theirs");
}

TEST(SaveToFileTest, ShortWriteIsAStreamWriteErrorAndKeepsWhatWasWritten) {
    test::TempDir dir;
    FileFaults faults;
    faults.shortWriteAt = 1;
    // Four of the ten bytes reach the disk, and the cut file "0123" stays there instead of being
    // removed.
    faults.writeLimit = 4;
    FileFaultScope scope(faults);
    const std::string message =
        FailureOf([&] { SaveToFile(BufferOf("0123456789"), U16(dir.Path() / "1.jpg")); });
    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(ReadFile(dir.Path() / "1.jpg"), "0123");
}

// A real full disk: a 64 KiB tmpfs, where mounting is allowed.
TEST(SaveToFileTest, FullDiskIsAStreamWriteError) {
    test::TempDir dir;
    const auto mountPoint = dir.Path() / "small";
    std::filesystem::create_directory(mountPoint);
    // Mounting needs a privilege that many test environments lack, so a refusal skips the test
    // instead of failing it.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    const std::string big(256 * 1024, 'p');
    const std::string message = FailureOf([&] { SaveToFile(BufferOf(big), U16(mountPoint / "1.jpg")); });
    // Read before the unmount, which takes the file system and the file away.
    const auto kept = std::filesystem::file_size(mountPoint / "1.jpg");
    ::umount2(mountPoint.c_str(), MNT_DETACH);
    EXPECT_EQ(message, "Stream write error");
    // 256 KiB cannot fit into 64 KiB, so the file that is left must be shorter than the content.
    EXPECT_LT(kept, big.size());
}

}  // namespace
}  // namespace fotomanta
