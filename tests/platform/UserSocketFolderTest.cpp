// The folder of this user's sockets: made private, taken back to private, and refused when it is
// a link, a file or another user's, each said in words.
#include "platform/UserSocketFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/Error.h"
#include "common/Utf.h"
#include "support/TempDir.h"

namespace fotomanta::test {
namespace {

namespace fs = std::filesystem;

// XDG_RUNTIME_DIR set to a folder of the test's own while it runs.
class UserSocketFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* before = std::getenv("XDG_RUNTIME_DIR"))
            m_before = before;
        ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    }
    void TearDown() override {
        if (m_before)
            ::setenv("XDG_RUNTIME_DIR", m_before->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

    fs::path Folder() const { return runtime.Path() / "fotomanta"; }
    static mode_t ModeOf(const fs::path& path) {
        struct stat status {};
        ::lstat(path.c_str(), &status);
        return status.st_mode & 07777;
    }
    // The message UserSocketFolder raises; empty when it raises none.
    static std::string Refusal() {
        try {
            UserSocketFolder();
        } catch (const Error& error) {
            return error.what();
        }
        return {};
    }

    TempDir runtime;
    std::optional<std::string> m_before;
};

TEST_F(UserSocketFolderTest, IsMadePrivateUnderTheRuntimeFolderAndHoldsTheGallerySocket) {
    EXPECT_EQ(Utf16ToUtf8(UserSocketFolder()), Folder().string());
    EXPECT_EQ(ModeOf(Folder()), 0700u);
    EXPECT_EQ(Utf16ToUtf8(GallerySocketPath()), (Folder() / "gallery").string());
}

TEST_F(UserSocketFolderTest, AFolderOpenToOthersIsTakenBackToPrivate) {
    fs::create_directory(Folder());
    ::chmod(Folder().c_str(), 0777);
    EXPECT_EQ(Utf16ToUtf8(UserSocketFolder()), Folder().string());
    EXPECT_EQ(ModeOf(Folder()), 0700u);
}

TEST_F(UserSocketFolderTest, WithoutARuntimeFolderItIsTheUsersOwnInTmp) {
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string expected = "/tmp/fotomanta-" + std::to_string(::getuid());
    const bool existed = fs::exists(expected);
    EXPECT_EQ(Utf16ToUtf8(UserSocketFolder()), expected);
    EXPECT_EQ(ModeOf(expected), 0700u);
    if (!existed)
        fs::remove(expected);
}

TEST_F(UserSocketFolderTest, ALinkAFileAndAnotherUsersFolderAreRefusedInWords) {
    const TempDir elsewhere;
    const struct Case {
        const char* name;
        std::function<bool()> make;
        const char* words;
    } cases[] = {
        {"a link to a folder of this user's",
         [&] { return ::symlink(elsewhere.Path().c_str(), Folder().c_str()) == 0; }, "is a link"},
        {"a file", [&] { return static_cast<bool>(std::ofstream(Folder()) << "x"); }, "is not a folder"},
        {"another user's folder",
         [&] {
             // Only root can give a folder away; others skip this case.
             return ::getuid() == 0 && fs::create_directory(Folder()) &&
                    ::chown(Folder().c_str(), 65534, 65534) == 0;
         },
         "belongs to another user"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        fs::remove_all(Folder());
        if (!test.make())
            continue;
        EXPECT_NE(Refusal().find(test.words), std::string::npos) << Refusal();
        EXPECT_NE(Refusal().find(Folder().string()), std::string::npos) << Refusal();
        fs::remove_all(Folder());
    }
    // The link's target was left as it was.
    EXPECT_EQ(ModeOf(elsewhere.Path()) & 0700, 0700u);
}

}  // namespace
}  // namespace fotomanta::test
