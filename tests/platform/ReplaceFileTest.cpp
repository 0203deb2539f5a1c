/*
 * Runs ReplaceFile on real files and checks the text it returns, empty on success and the reason
 * on failure, together with what is on disk afterwards. Most checks pair the target's content with
 * a listing of its folder, which would show a temporary file left beside it. Paths and reasons are
 * UTF-16, while the file's text is passed as bytes.
 */
#include "platform/ReplaceFile.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/Utf.h"
#include "support/FolderFiles.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

namespace fs = std::filesystem;

// Sorted because a directory iterator gives entries in no set order. Comparing the whole list
// catches an extra file whatever its name.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplaceFile, PutsTheNewTextInPlaceAndKeepsTheFilesMode) {
    test::TempDir folder;
    const fs::path file = folder.Path() / "failed.txt";
    EXPECT_EQ(ReplaceFile(Utf8ToUtf16(file.string()), "a\nb\n"), u"");
    EXPECT_EQ(test::ReadFile(file), "a\nb\n");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u) << "a new file is readable by all, as a list is";

    ::chmod(file.c_str(), 0600);
    // 0600 differs from the 0644 a new file got above, so the mode check after this call tells a
    // kept mode from a fresh one.
    EXPECT_EQ(ReplaceFile(Utf8ToUtf16(file.string()), "b\n"), u"");
    EXPECT_EQ(test::ReadFile(file), "b\n");
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"failed.txt"}) << "no temporary file is left";

    fs::create_symlink(file, folder.Path() / "link.txt");
    EXPECT_EQ(ReplaceFile(Utf8ToUtf16((folder.Path() / "link.txt").string()), "c\n"), u"");
    // Renaming a new file over the link itself would make the link a regular file and leave
    // failed.txt at "b\n"; this check and the next rule that out.
    EXPECT_TRUE(fs::is_symlink(folder.Path() / "link.txt"));
    EXPECT_EQ(test::ReadFile(file), "c\n") << "the file that the link names is replaced";
}

TEST(ReplaceFile, FailureLeavesWhatWasThereAndNoTemporaryFile) {
    test::TempDir folder;
    fs::create_directory(folder.Path() / "taken");
    test::WriteFile(folder.Path() / "taken" / "inside", "kept");
    struct Case {
        const char* what;
        fs::path target;
        std::string message;
    };
    const Case cases[] = {
        {"a folder in the way", folder.Path() / "taken", "it is not a regular file"},
        {"no such folder", folder.Path() / "none" / "failed.txt", "No such file or directory"},
    };
    // A device stays one, though root may write into /dev.
    EXPECT_EQ(ReplaceFile(u"/dev/null", "a\n"), u"it is not a regular file");
    struct stat status {};
    ASSERT_EQ(::stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf16ToUtf8(ReplaceFile(Utf8ToUtf16(c.target.string()), "a\n")), c.message);
        EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"taken"});
        EXPECT_EQ(test::ReadFile(folder.Path() / "taken" / "inside"), "kept");
    }
}

// A real full disk: a 64 KiB tmpfs, where mounting is allowed.
TEST(ReplaceFile, FullDiskKeepsTheOldFileAndLeavesNoTemporaryOne) {
    test::TempDir folder;
    const fs::path small = folder.Path() / "small";
    fs::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const fs::path file = small / "failed.txt";
    test::WriteFile(file, "old\n");
    // 256 KiB is four times what the 64 KiB tmpfs holds, so the write must run out of space.
    const std::u16string problem = ReplaceFile(Utf8ToUtf16(file.string()), std::string(256 * 1024, 'p'));
    // The results are copied out before the unmount, which hides the tmpfs and its files. The
    // checks wait until after it, so the mount is detached whatever they find.
    const std::string kept = test::ReadFile(file);
    const std::vector<std::string> names = Names(small);
    ::umount2(small.c_str(), MNT_DETACH);
    EXPECT_EQ(problem, u"No space left on device");
    EXPECT_EQ(kept, "old\n");
    EXPECT_EQ(names, std::vector<std::string>{"failed.txt"});
}

}  // namespace
}  // namespace fotomanta
