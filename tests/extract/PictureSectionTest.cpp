/*
 * Checks how the picture section is cut out of an item page in two steps. The page's address first
 * selects an end marker, and the page is then cut from the start marker up to the first end marker
 * behind it. The table cases use a short end marker of their own, and the last test joins both
 * steps with the real markers. The copying function and the view take the same cases and must
 * agree.
 */
#include "extract/PictureSection.h"

#include <gtest/gtest.h>

namespace fotomanta {
namespace {

struct EndMarkerCase {
    const char* name;
    std::u16string address;
    std::u16string expected;
};

// The address is searched for the word as a plain, case-sensitive substring anywhere in it.
// Capitals or a dot inside the word therefore lead to the other marker, as does an empty address.
TEST(SelectEndMarkerTest, ChoosesByTheShopTestText) {
    const EndMarkerCase cases[] = {
        {"in host", u"http://item.taobao.com/item.htm?id=1", u"tb-share-opt"},
        {"in path", u"http://example.com/taobao/1", u"tb-share-opt"},
        {"in query", u"http://example.com/?from=taobao", u"tb-share-opt"},
        {"word alone", u"taobao", u"tb-share-opt"},
        {"with spaces, untrimmed", u"  taobao  ", u"tb-share-opt"},
        {"capitals only", u"http://item.TAOBAO.com/", u"J_SharePopupTrigger"},
        {"absent", u"http://detail.tmall.com/item.htm", u"J_SharePopupTrigger"},
        {"split word", u"http://taoba.o/", u"J_SharePopupTrigger"},
        {"empty", u"", u"J_SharePopupTrigger"},
    };
    for (const EndMarkerCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SelectEndMarker(c.address), c.expected);
    }
}

struct CutCase {
    const char* name;
    std::u16string page;
    std::u16string expected;
};

// kStartMarker is "tb-pic tb-s40"; these cases use the end marker "END".
TEST(CutOutPictureSectionTest, FollowsTheCutOutTable) {
    // The end marker is searched for behind the start marker, so an earlier one is ignored.
    // Without a start marker the section begins at the front of the page, which is why an end
    // marker at position 1 leaves nothing.
    const CutCase cases[] = {
        {"no start, no end: whole page", u"front http://img1.jpg back", u"front http://img1.jpg back"},
        {"no start, end at e: 1 to e-1", u"front END back END", u"front "},
        {"start at p, no end: p to the end", u"front tb-pic tb-s40 rest", u"tb-pic tb-s40 rest"},
        {"start and end: marker up to end", u"a tb-pic tb-s40 mid END tail END", u"tb-pic tb-s40 mid "},
        {"start at position 1 loses nothing", u"tb-pic tb-s40 rest", u"tb-pic tb-s40 rest"},
        {"end only in front of start is cut away", u"a END b tb-pic tb-s40 c", u"tb-pic tb-s40 c"},
        {"end in front and behind start", u"END tb-pic tb-s40 c END d", u"tb-pic tb-s40 c "},
        {"end right after start: the marker alone", u"x tb-pic tb-s40END y", u"tb-pic tb-s40"},
        {"end at position 1, no start", u"END rest", u""},
        {"second start marker stays in", u"tb-pic tb-s40 a tb-pic tb-s40 b",
         u"tb-pic tb-s40 a tb-pic tb-s40 b"},
        {"empty page", u"", u""},
        {"start marker of another size is no start", u"a tb-pic tb-s50 b END", u"a tb-pic tb-s50 b "},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The end marker itself never belongs to the section.
        EXPECT_EQ(CutOutPictureSection(c.page, u"END"), c.expected);
        // The view used by the extraction must cut exactly the same section.
        EXPECT_EQ(std::u16string(PictureSectionView(c.page, u"END")), c.expected);
    }
}

TEST(CutOutPictureSectionTest, UsesTheRealEndMarkers) {
    const std::u16string page = u"a tb-pic tb-s40 b J_SharePopupTrigger c tb-share-opt d";
    // The other shop's marker comes earlier on the page and must be passed over as ordinary text.
    EXPECT_EQ(CutOutPictureSection(page, SelectEndMarker(u"http://item.taobao.com/")),
              u"tb-pic tb-s40 b J_SharePopupTrigger c ");
    EXPECT_EQ(CutOutPictureSection(page, SelectEndMarker(u"http://detail.tmall.com/")), u"tb-pic tb-s40 b ");
}

}  // namespace
}  // namespace fotomanta
