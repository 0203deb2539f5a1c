#include "run/ApplicationTitle.h"

#include <gtest/gtest.h>

#include "common/Utf.h"
#include "platform/ExecutableFileName.h"

namespace fotomanta {
namespace {

TEST(ApplicationTitleTest, NameAfterTheLastSeparatorCutAtItsFirstDotLoweredAfterItsFirstCharacter) {
    struct Case {
        std::u16string executable;
        std::u16string title;
    };
    const std::u16string longFolder(300, u'd');
    const Case cases[] = {
        {u"/usr/bin/fotomanta", u"fotomanta"},
        {u"/opt/MyTool.2.exe", u"Mytool"},
        {u"ABC.DEF.exe", u"Abc"},
        {u"/usr/local/bin/FotoMANTA", u"Fotomanta"},
        {u"/a//b///Tool", u"Tool"},
        {u"/home/x/.hidden", u""},
        {u"/home/x/", u""},
        {u"", u""},
        {u"/opt/ÄRGER.bin", u"Ärger"},
        {u"/opt/ärger", u"ärger"},
        {u"/opt/ΣΟΦΊΑ", u"Σοφία"},
        {u"/opt/主图工具.exe", u"主图工具"},
        {u"/opt/\U0001D400BC", u"\U0001D400bc"},
        {u"/opt/x\U00010400Y", u"x\U00010428y"},
        // A lone surrogate has no case and stays as it is.
        {u"/opt/AB\xD800"
         u"C\xDC00"
         u"D",
         u"Ab\xD800"
         u"c\xDC00"
         u"d"},
        // Only the first 255 characters count: here they end inside the folder name.
        {u"/" + longFolder + u"/Tool", std::u16string(254, u'd')},
        {u"/" + std::u16string(249, u'a') + u"/Tool.exe", u"Tool"},
        {u"/" + std::u16string(250, u'a') + u"/Tool.exe", u"Too"},
        {u"/" + std::u16string(252, u'a') + u"/Tool.exe", u"T"},
        {u"/" + std::u16string(253, u'a') + u"/Tool.exe", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.executable.substr(0, 60)));
        EXPECT_EQ(Utf16ToUtf8(ApplicationTitle(c.executable)), Utf16ToUtf8(c.title));
    }
}

TEST(ApplicationTitleTest, ThisProgramIsNamedAfterItsFile) {
    EXPECT_EQ(Utf16ToUtf8(ApplicationTitle(ExecutableFileName())), "run_unit_tests");
}

}  // namespace
}  // namespace fotomanta
