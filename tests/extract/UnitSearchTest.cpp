#include "extract/UnitSearch.h"

#include <gtest/gtest.h>

#include <string>

namespace fotomanta {
namespace {

constexpr std::size_t kNone = std::u16string_view::npos;

// Code units whose bytes hold the sought ASCII byte in the other half, or whose low half it is.
TEST(UnitSearch, FindsWholeCodeUnitsOnly) {
    const std::u16string text{
        char16_t(0x3C00), char16_t(0x003C) << 8 | 0x49, char16_t(0x4E3C), u'x', u'<', u'<'};
    EXPECT_EQ(FindUnit(text, u'<', 0), 4u);
    EXPECT_EQ(FindUnit(text, u'<', 4), 4u);
    EXPECT_EQ(FindUnit(text, u'<', 5), 5u);
    EXPECT_EQ(FindUnit(text, u'<', 6), kNone);
    EXPECT_EQ(FindUnit(text, u'<', 100), kNone);
    EXPECT_EQ(FindUnit(text, char16_t(0x4E3C), 0), 2u);
    EXPECT_EQ(FindUnit(u"", u'<', 0), kNone);
}

TEST(UnitSearch, FindsWordsByTheirCapitalLetter) {
    const std::u16string_view text = u"auctionI auctionImage xauctionImages auctionImages";
    EXPECT_EQ(FindWord(text, u"auctionImages", 0), 23u);
    EXPECT_EQ(FindWord(text, u"auctionImages", 24), 37u);
    EXPECT_EQ(FindWord(text, u"auctionImages", 38), kNone);
    // A capital letter near the start of the text, before the word could begin.
    EXPECT_EQ(FindWord(u"I<ul id=J_UlThumb", u"J_UlThumb", 0), 8u);
    EXPECT_EQ(FindWord(u"Images", u"auctionImages", 0), kNone);
    EXPECT_EQ(FindWord(u"a-->", u"-->", 0), 1u);
    EXPECT_EQ(FindWord(u"--", u"-->", 0), kNone);
}

}  // namespace
}  // namespace fotomanta
