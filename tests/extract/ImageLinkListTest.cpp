/*
 * Tests the list that picture addresses are gathered in. Append cuts a line at its first NUL with
 * the rule of LineText and hands the rest to the implementation's Insert, so implementations need
 * no cut of their own. VectorImageLinkList is then tested for order, duplicates and indexes
 * outside the list.
 */
#include "extract/ImageLinkList.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/Error.h"
#include "extract/VectorImageLinkList.h"

namespace fotomanta {
namespace {

TEST(LineTextTest, EndsAtTheFirstNul) {
    EXPECT_EQ(LineText(u"http://img01/a.jpg"), u"http://img01/a.jpg");
    // The length is given so that the view reaches past the NULs.
    EXPECT_EQ(LineText(std::u16string_view(u"ab\0cd\0e", 7)), u"ab");
    EXPECT_EQ(LineText(std::u16string_view(u"\0ab", 3)), u"");
    EXPECT_EQ(LineText(u""), u"");
}

// Records what reaches the implementation, to show the cut happens before it.
class RecordingList : public ImageLinkList {
public:
    void Clear() override { m_lines.clear(); }
    std::int32_t Count() const override { return static_cast<std::int32_t>(m_lines.size()); }
    std::u16string At(std::int32_t index) const override {
        return m_lines.at(static_cast<std::size_t>(index));
    }
    std::vector<std::u16string> m_lines;

protected:
    // Append ends up here, so m_lines holds exactly what an implementation is given.
    bool Insert(std::u16string_view line) override {
        m_lines.emplace_back(line);
        return true;
    }
};

TEST(ImageLinkListTest, EveryImplementationGetsTheLineCutAtNul) {
    RecordingList list;
    // All 19 units are passed, NUL included. Without the length the view would end at the NUL and
    // there would be nothing to cut.
    list.Append(std::u16string_view(u"http://img01/a\0.jpg", 19));
    EXPECT_EQ(list.m_lines, std::vector<std::u16string>{u"http://img01/a"});
}

TEST(VectorImageLinkListTest, KeepsOrderAndDuplicatesAndClears) {
    VectorImageLinkList list;
    list.Append(u"b");
    list.Append(u"a");
    list.Append(u"b");
    // An empty line is an entry like the others and counts.
    list.Append(u"");
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.At(0), u"b");
    EXPECT_EQ(list.At(1), u"a");
    EXPECT_EQ(list.At(2), u"b");
    EXPECT_EQ(list.At(3), u"");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(VectorImageLinkListTest, IndexOutsideTheListFails) {
    VectorImageLinkList list;
    list.Append(u"a");
    // One below the first index, the first one past the end, and the largest possible.
    for (const std::int32_t index : {-1, 1, INT32_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(static_cast<void>(list.At(index)), Error);
    }
    try {
        static_cast<void>(list.At(5));
        FAIL();
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), u"List index out of bounds (5)");
    }
}

}  // namespace
}  // namespace fotomanta
