#include "platform/FullPathName.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/Utf.h"
#include "platform/CurrentDirectory.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

// Runs the test inside a fresh folder and goes back afterwards.
class InTempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        std::filesystem::create_directories(m_dir.Path() / "sub");
        std::filesystem::current_path(m_dir.Path() / "sub");
        m_cwd = std::filesystem::current_path().string();
    }
    void TearDown() override { std::filesystem::current_path(m_previous); }

    test::TempDir m_dir;
    std::filesystem::path m_previous;
    std::string m_cwd;
};

// The full path of the current folder as the file system resolves it (not through the working
// directory call under test): also a folder with Chinese names and a path longer than the first
// buffer the call tries; a folder removed while current has no path.
TEST_F(InTempFolder, CurrentDirectoryIsTheFullPath) {
    std::filesystem::path deep = m_dir.Path() / "sub";
    for (int level = 0; level < 40; ++level)
        deep /= std::filesystem::u8path("主图目录-" + std::to_string(level));
    std::filesystem::create_directories(deep);
    const std::filesystem::path folders[] = {m_dir.Path() / "sub", deep};
    for (const auto& folder : folders) {
        std::filesystem::current_path(folder);
        const std::string full = std::filesystem::canonical(folder).string();
        SCOPED_TRACE(full);
        ASSERT_GT(full.size(), 1u);
        EXPECT_EQ(full.front(), '/');
        EXPECT_EQ(Utf16ToUtf8(CurrentDirectory()), full);
    }
    EXPECT_GT(std::filesystem::canonical(deep).string().size(), 512u);

    std::filesystem::create_directory(m_dir.Path() / "gone");
    std::filesystem::current_path(m_dir.Path() / "gone");
    std::filesystem::remove(m_dir.Path() / "gone");
    EXPECT_EQ(CurrentDirectory(), u"");
}

TEST_F(InTempFolder, ExpandsLexically) {
    const std::string parent = std::filesystem::path(m_cwd).parent_path().string();
    struct Case {
        std::u16string path;
        std::string full;
    };
    const Case cases[] = {
        {u"1.jpg", m_cwd + "/1.jpg"},
        {u"./a/./b/../1.jpg", m_cwd + "/a/1.jpg"},
        {u"../主图/1.jpg", parent + "/主图/1.jpg"},
        {u"/x/y/../z", "/x/z"},
        {u"/../..", "/"},
        {u"/save//主图01-02-03/1.jpg", "/save/主图01-02-03/1.jpg"},
        {u"a///b/.//1.jpg", m_cwd + "/a/b/1.jpg"},
        {u"/a/b/", "/a/b/"},
        {u"/a//", "/a/"},
        {u"/a/.", "/a"},
        {u"", m_cwd + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.path));
        EXPECT_EQ(Utf16ToUtf8(FullPathName(c.path)), c.full);
    }
}

TEST_F(InTempFolder, FollowsNoLink) {
    std::filesystem::create_directory_symlink("/tmp", m_cwd + "/link");
    EXPECT_EQ(Utf16ToUtf8(FullPathName(u"link/../f")), m_cwd + "/f");
}

}  // namespace
}  // namespace fotomanta
