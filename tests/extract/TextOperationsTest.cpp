#include "extract/TextOperations.h"

#include <gtest/gtest.h>

namespace fotomanta {
namespace {

struct FindCase {
    const char* name;
    std::u16string sought;
    std::u16string searched;
    std::int32_t expected;
};

TEST(FindPositionTest, FollowsTheEdgeRules) {
    const FindCase cases[] = {
        {"found at front", u"tb", u"tb-pic", 1},
        {"found inside", u"pic", u"tb-pic", 4},
        {"found at end", u"c", u"tb-pic", 6},
        {"leftmost of several", u"ab", u"xabab", 2},
        {"overlapping occurrences", u"aa", u"baaa", 2},
        {"whole text", u"tb-pic", u"tb-pic", 1},
        {"absent", u"jpg", u"tb-pic", 0},
        {"empty sought", u"", u"abc", 0},
        {"empty searched", u"a", u"", 0},
        {"both empty", u"", u"", 0},
        {"sought longer", u"abcd", u"abc", 0},
        {"case counts", u"TAOBAO", u"item.taobao.com", 0},
        {"code units, not characters", std::u16string{char16_t(0xDE00)}, u"x\U0001F600", 3},
        {"nul is a code unit", std::u16string(u"\0b", 2), std::u16string(u"a\0b", 3), 2},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindPosition(c.sought, c.searched), c.expected);
    }
}

struct DeleteCase {
    const char* name;
    std::int32_t index;
    std::int32_t count;
    std::u16string expected;
};

TEST(DeleteRangeTest, FollowsTheEdgeRules) {
    const std::u16string text = u"abcdef";
    const DeleteCase cases[] = {
        {"from front", 1, 2, u"cdef"},
        {"inside", 3, 2, u"abef"},
        {"last one", 6, 1, u"abcde"},
        {"count to the end exactly", 4, 3, u"abc"},
        {"count past the end", 4, 100, u"abc"},
        {"everything", 1, 6, u""},
        {"count at int32 max", 2, INT32_MAX, u"a"},
        {"index zero", 0, 3, u"abcdef"},
        {"negative index", -1, 3, u"abcdef"},
        {"index one past end", 7, 1, u"abcdef"},
        {"index far past end", INT32_MAX, 1, u"abcdef"},
        {"count zero", 2, 0, u"abcdef"},
        {"negative count", 2, -1, u"abcdef"},
        {"int32 min count", 2, INT32_MIN, u"abcdef"},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string changed = text;
        DeleteRange(changed, c.index, c.count);
        EXPECT_EQ(changed, c.expected);
    }
}

TEST(DeleteRangeTest, EmptyTextStaysEmpty) {
    std::u16string empty;
    DeleteRange(empty, 1, 1);
    EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace fotomanta
