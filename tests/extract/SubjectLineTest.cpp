#include "extract/SubjectLine.h"

#include <gtest/gtest.h>

#include <string>

#include "common/Utf.h"

namespace fotomanta {
namespace {

// The newline characters of the convention ANY: LF VT FF CR NEL LS PS.
const std::u16string kNewlines = u"\n\v\f\r\u0085\u2028\u2029";

// Characters whose UTF-8 form begins like NEL, LS or PS but is none of them.
const std::u16string kLookAlikes = u"\u0080\u00A0\u00C2\u2027\u202A\u2068\u2128\u0185\u00E2";

// The scanner looks at sixteen bytes at a time; a newline character must be found wherever it falls.
TEST(SubjectLineTest, FindsEachNewlineCharacterAtEveryPosition) {
    for (const char16_t newline : kNewlines) {
        const std::string bytes = Utf16ToUtf8(std::u16string(1, newline));
        for (std::size_t at = 0; at <= 40; ++at) {
            SCOPED_TRACE(testing::Message()
                         << "U+" << std::hex << static_cast<int>(newline) << std::dec << " at " << at);
            const std::string subject = std::string(at, 'a') + bytes + std::string(20, 'b') + "\n";
            const SubjectLine line = ScanLine(subject, 0);
            EXPECT_EQ(line.end, at);
            EXPECT_EQ(line.next, at + bytes.size());
        }
    }
}

TEST(SubjectLineTest, LookAlikesDoNotEndTheLine) {
    for (const char16_t lookAlike : kLookAlikes) {
        const std::string bytes = Utf16ToUtf8(std::u16string(1, lookAlike));
        for (std::size_t at = 0; at <= 40; ++at) {
            SCOPED_TRACE(testing::Message()
                         << "U+" << std::hex << static_cast<int>(lookAlike) << std::dec << " at " << at);
            const std::string subject = std::string(at, 'a') + bytes + std::string(20, 'b');
            const SubjectLine line = ScanLine(subject, 0);
            EXPECT_EQ(line.end, subject.size());
            EXPECT_EQ(line.next, subject.size());
        }
    }
}

struct JpgCase {
    const char* name;
    std::string subject;
    std::size_t from;
    std::size_t lastJpgEnd;
};

TEST(SubjectLineTest, FindsTheLastJpgOfTheLineBehindTheStart) {
    const JpgCase cases[] = {
        {"none", "http://img/a.png", 0, 0},
        {"one", "http://img/a.jpg", 0, 16},
        {"the last of several", "a.jpg b.jpg c.jpgx", 0, 17},
        {"not behind the newline", "a.jpg\nb.jpg", 0, 5},
        {"not in front of the start", "a.jpg b.png", 5, 0},
        {"one that begins at the start", "jpg", 0, 3},
        {"one that would begin before the start", "xjpg", 2, 0},
        {"cut by the end of the subject", "a.jp", 0, 0},
        {"upper case", "a.JPG", 0, 0},
        {"j and pg apart", "j pg jp g", 0, 0},
        {"from a later line", "a.jpg\nhttp://img/b.jpg\r\n", 6, 22},
    };
    for (const JpgCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScanLine(c.subject, c.from).lastJpgEnd, c.lastJpgEnd);
    }
    // A subject that ends inside a "jpg" of the bytes around it.
    EXPECT_EQ(ScanLine(std::string_view("a.jpg").substr(0, 4), 0).lastJpgEnd, 0u);
}

TEST(SubjectLineTest, TheLineAfterCrLfIsEmpty) {
    const std::string subject = "a.jpg\r\nb";
    const SubjectLine first = ScanLine(subject, 0);
    EXPECT_EQ(first.end, 5u);
    EXPECT_EQ(first.next, 6u);
    const SubjectLine second = ScanLine(subject, first.next);
    EXPECT_EQ(second.end, 6u);
    EXPECT_EQ(second.next, 7u);
    EXPECT_EQ(second.lastJpgEnd, 0u);
    const SubjectLine last = ScanLine(subject, second.next);
    EXPECT_EQ(last.end, subject.size());
    EXPECT_EQ(last.next, subject.size());
}

}  // namespace
}  // namespace fotomanta
