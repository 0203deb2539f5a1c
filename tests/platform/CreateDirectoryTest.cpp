#include "platform/CreateDirectory.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "common/Utf.h"
#include "platform/FileFaults.h"
#include "platform/InOutError.h"
#include "platform/WindowsErrorCode.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

std::u16string U16(const std::filesystem::path& path) {
    return Utf8ToUtf16(path.string());
}

TEST(CreateDirectoryTest, CreatesOneLevelWithTheUmaskApplied) {
    test::TempDir dir;
    const mode_t old = ::umask(022);
    const auto code = CreateDirectory(U16(dir.Path() / "主图09-05-07"));
    ::umask(old);
    ASSERT_EQ(code, 0u);
    struct stat info {};
    ASSERT_EQ(::stat((dir.Path() / "主图09-05-07").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST(CreateDirectoryTest, RefusalsGiveTheWindowsCodes) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.Path() / "exists");
    std::ofstream(dir.Path() / "file") << "x";
    struct Case {
        const char* name;
        std::filesystem::path path;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"folder exists", dir.Path() / "exists", 183},
        {"file of that name exists", dir.Path() / "file", 183},
        {"level above missing", dir.Path() / "missing" / "run", 3},
        {"level above is a file", dir.Path() / "file" / "run", 3},
        {"name too long", dir.Path() / std::string(300, 'a'), 206},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CreateDirectory(U16(c.path)), c.code);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing"));
}

TEST(CreateDirectoryTest, InjectedRefusalsMapToTheClosestCodes) {
    test::TempDir dir;
    struct Case {
        int errnoValue;
        std::uint32_t code;
    };
    for (const Case c :
         {Case{EACCES, 5}, Case{EPERM, 5}, Case{EROFS, 19}, Case{ENOSPC, 112}, Case{EIO, 1117}}) {
        SCOPED_TRACE(c.errnoValue);
        FileFaults faults;
        faults.directoryErrno = c.errnoValue;
        FileFaultScope scope(faults);
        EXPECT_EQ(CreateDirectory(U16(dir.Path() / "run")), c.code);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "run"));
    EXPECT_EQ(CreateDirectory(U16(dir.Path() / "run")), 0u) << "the faults end with their scope";
}

TEST(WindowsErrorCodeTest, EveryFileSystemErrnoHasItsClosestCode) {
    struct Case {
        int errnoValue;
        std::uint32_t code;
    };
    const Case cases[] = {
        {0, 0},         {EEXIST, 183}, {ENOENT, 3},   {ENOTDIR, 3},        {EACCES, 5},
        {EPERM, 5},     {EISDIR, 5},   {EROFS, 19},   {ENOSPC, 112},       {EDQUOT, 1295},
        {EMFILE, 4},    {ENFILE, 4},   {ENOMEM, 8},   {ENAMETOOLONG, 206}, {ELOOP, 1921},
        {EIO, 1117},    {EBUSY, 32},   {ETXTBSY, 32}, {EWOULDBLOCK, 32},   {EINVAL, 123},
        {EMLINK, 1142}, {EXDEV, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errnoValue);
        EXPECT_EQ(WindowsErrorCode(c.errnoValue), c.code);
    }
}

TEST(InOutErrorTest, MessageFollowsTheCode) {
    struct Case {
        std::uint32_t code;
        std::u16string message;
    };
    const Case cases[] = {
        {2, u"The specified file was not found"},
        {3, u"Invalid file name - /no/such/主图01-02-03"},
        {4, u"Too many open files"},
        {5, u"File access denied"},
        {100, u"Read beyond end of file"},
        {101, u"Disk full"},
        {106, u"Invalid numeric input"},
        {183, u"I/O error 183"},
        {112, u"I/O error 112"},
        {0, u"I/O error 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const InOutError error(c.code, u"/no/such/主图01-02-03");
        EXPECT_EQ(Utf16ToUtf8(error.Message()), Utf16ToUtf8(c.message));
        EXPECT_EQ(error.Code(), c.code);
    }
}

}  // namespace
}  // namespace fotomanta
