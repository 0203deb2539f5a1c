#include "run/ApplicationTitle.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/Utf.h"
#include "platform/ExecutableFileName.h"

namespace fotomanta {
namespace {

// The code units of `text` in hexadecimal, for messages.
std::string CodeUnits(std::u16string_view text) {
    std::string units;
    for (const char16_t unit : text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%s%04X", units.empty() ? "" : " ", static_cast<unsigned>(unit));
        units += hex;
    }
    return units;
}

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
        {u"/opt/\xD800", u"\xD800"},
        {u"/opt/\xDC00.exe", u"\xDC00"},
        // A lone surrogate is the whole first character: the one after it is lowered.
        {u"/opt/\xD800"
         u"AB",
         u"\xD800"
         u"ab"},
        {u"/opt/\xDBFF\xDBFF"
         u"A",
         u"\xDBFF\xDBFF"
         u"a"},
        // Only the first 255 characters count: here they end inside the folder name.
        {u"/" + longFolder + u"/Tool", std::u16string(254, u'd')},
        {u"/" + std::u16string(249, u'a') + u"/Tool.exe", u"Tool"},
        {u"/" + std::u16string(250, u'a') + u"/Tool.exe", u"Too"},
        {u"/" + std::u16string(252, u'a') + u"/Tool.exe", u"T"},
        {u"/" + std::u16string(253, u'a') + u"/Tool.exe", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.executable.substr(0, 60)));
        const std::u16string title = ApplicationTitle(c.executable);
        EXPECT_EQ(Utf16ToUtf8(title), Utf16ToUtf8(c.title));
        // UTF-8 shows every lone surrogate as U+FFFD; the code units tell them apart.
        EXPECT_EQ(CodeUnits(title), CodeUnits(c.title));
    }
}

// Sets or unsets environment variables ("NAME=value" sets, "NAME" unsets) for as long as it
// lives, and puts the earlier values back.
class EnvironmentScope {
public:
    explicit EnvironmentScope(const std::vector<std::string>& changes) {
        for (const std::string& change : changes) {
            const std::size_t equals = change.find('=');
            const std::string name = change.substr(0, equals);
            const char* before = std::getenv(name.c_str());
            m_before.emplace_back(name,
                                  before != nullptr ? std::optional<std::string>(before) : std::nullopt);
            if (equals == std::string::npos) {
                ::unsetenv(name.c_str());
            } else {
                ::setenv(name.c_str(), change.c_str() + equals + 1, 1);
            }
        }
    }
    ~EnvironmentScope() {
        for (const auto& [name, value] : m_before) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_before;
};

TEST(ApplicationTitleTest, LettersAreLoweredWhateverTheUsersLocale) {
    // The case mapping is set up once per process: each locale gets a fresh process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::vector<std::string> environment;
    };
    const Case cases[] = {
        {"LANG unset", {"LANG", "LC_ALL", "LC_CTYPE"}},
        {"LANG=C", {"LANG=C", "LC_ALL", "LC_CTYPE"}},
        {"LC_ALL=POSIX over LANG=C.UTF-8", {"LANG=C.UTF-8", "LC_ALL=POSIX", "LC_CTYPE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EnvironmentScope scope(c.environment);
        EXPECT_EXIT(
            {
                const std::u16string titles = ApplicationTitle(u"/opt/ÄRGER.bin") + u" " +
                                              ApplicationTitle(u"/opt/ΣΟΦΊΑ") + u" " +
                                              ApplicationTitle(u"/opt/x\U00010400Y");
                const std::string verdict =
                    titles == u"Ärger Σοφία x\U00010428y" ? "as expected" : "got " + Utf16ToUtf8(titles);
                [[maybe_unused]] const ssize_t written =
                    ::write(STDERR_FILENO, verdict.data(), verdict.size());
                ::_exit(0);
            },
            ::testing::ExitedWithCode(0), "^as expected$");
    }
}

TEST(ApplicationTitleTest, ThisProgramIsNamedAfterItsFile) {
    EXPECT_EQ(Utf16ToUtf8(ApplicationTitle(ExecutableFileName())), "run_unit_tests");
}

}  // namespace
}  // namespace fotomanta
