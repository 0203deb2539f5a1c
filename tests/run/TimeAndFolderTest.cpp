#include <gtest/gtest.h>

#include <filesystem>

#include "common/Utf.h"
#include "run/DefaultSaveFolder.h"
#include "run/TimeStamp.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

TEST(TimeStampTest, TwoDigitsEachOnThe24HourClock) {
    EXPECT_EQ(FormatTimeStamp({9, 5, 7}), u"09-05-07");
    EXPECT_EQ(FormatTimeStamp({21, 5, 7}), u"21-05-07");
    EXPECT_EQ(FormatTimeStamp({0, 0, 0}), u"00-00-00");
    EXPECT_EQ(FormatTimeStamp({23, 59, 59}), u"23-59-59");
}

TEST(DefaultSaveFolderTest, DriveRootsLoseTheirSeparatorOnly) {
    struct Case {
        std::u16string path;
        std::u16string shown;
    };
    const Case cases[] = {
        {u"C:\\", u"C:"},
        {u"e:\\", u"e:"},
        {u"/ab", u"/ab"},
        {u"/", u"/"},
        {u"/home/user/", u"/home/user/"},
        {u"D:\\Pictures", u"D:\\Pictures"},
        {u"ab/", u"ab/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.path));
        EXPECT_EQ(WithoutDriveRootSeparator(c.path), c.shown);
    }
}

TEST(DefaultSaveFolderTest, IsTheCurrentDirectory) {
    test::TempDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const std::u16string folder = DefaultSaveFolder();
    const std::string expected = std::filesystem::current_path().string();
    std::filesystem::current_path("/");
    const std::u16string root = DefaultSaveFolder();
    std::filesystem::current_path(previous);
    EXPECT_EQ(Utf16ToUtf8(folder), expected);
    EXPECT_EQ(root, u"/");
}

}  // namespace
}  // namespace fotomanta
