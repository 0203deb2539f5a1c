/*
 * Checks the image links that ExtractImageLinks appends to a list against literal expectations and
 * two independent readings of the same page. PlainLoop drives the shared m_pattern one search at a
 * time over the whole picture section, while ReferenceLinks applies the matching rules by hand
 * without the engine. The page address only selects the end marker of the section, and pages
 * without markers are searched whole. Text enters as UTF-16, is matched as UTF-8 and is compared
 * as UTF-16 again. Further tests cover long lines, the engine's match limit, a list that refuses
 * lines, and random pages.
 */
#include "extract/ExtractImageLinks.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/Error.h"
#include "common/Utf.h"
#include "extract/PictureSection.h"
#include "extract/VectorImageLinkList.h"

namespace fotomanta {
namespace {

// An address without "taobao", so the end marker is "J_SharePopupTrigger".
constexpr std::u16string_view kOtherAddress = u"http://detail.tmall.com/item.htm?id=1";
// Contains "taobao", which selects "tb-share-opt" as the end marker, so the same page can yield a
// different section than under kOtherAddress.
constexpr std::u16string_view kShopAddress = u"http://item.taobao.com/item.htm?id=1";

// The newline characters of the convention ANY: LF VT FF CR NEL LS PS.
const std::u16string kNewlines = u"\n\v\f\r\u0085\u2028\u2029";

std::u16string Units(std::initializer_list<char16_t> units) {
    return std::u16string(units);
}

// What the pattern matches, written out by hand on the text as the engine sees it (after U+FFFD).
std::vector<std::u16string> ReferenceLinks(std::u16string_view section) {
    // The round trip replaces unpaired surrogates by U+FFFD, so the expected links carry the same
    // replacement as the extracted ones. The string must outlive the view taken from it below.
    const std::u16string text = Utf8ToUtf16(Utf16ToUtf8(section));
    const std::u16string_view view = text;
    std::vector<std::u16string> links;
    std::size_t from = 0;
    while (true) {
        const std::size_t start = view.find(u"http://img", from);
        if (start == std::u16string_view::npos) {
            break;
        }
        // The lazy run and the any-character dot: at least one non-newline character, then the first "jpg".
        std::size_t end = std::u16string_view::npos;
        for (std::size_t i = start + 10; i < view.size(); ++i) {
            if (kNewlines.find(view[i]) != std::u16string::npos) {
                break;
            }
            if (i > start + 10 && view.substr(i, 3) == u"jpg") {
                end = i + 3;
                break;
            }
        }
        if (end == std::u16string_view::npos) {
            // A failed start uses up only its first character, so a later start, on this line or
            // the next, is still tried.
            from = start + 1;
            continue;
        }
        const std::u16string_view match = view.substr(start, end - start);
        links.emplace_back(match.substr(0, std::min(match.find(u'\0'), match.size())));
        // The search resumes behind the full match, not behind the shortened line, so an address
        // swallowed by a match is not reported on its own.
        from = end;
    }
    return links;
}

// GoogleTest builds a new fixture for each test, so the pattern is constructed once per test and
// shared by its calls of Extract and PlainLoop.
class ExtractTest : public testing::Test {
protected:
    // Uses a new list on each call, so results never accumulate between calls. Tests that care
    // about existing entries or refused lines call ExtractImageLinks directly.
    std::vector<std::u16string> Extract(std::u16string_view page,
                                        std::u16string_view address = kOtherAddress) {
        VectorImageLinkList list;
        ExtractImageLinks(m_pattern, address, page, list);
        return list.Lines();
    }

    // The plain search loop over the whole section: every search gets the full subject, and anything but a
    // match ends the list.
    std::vector<std::u16string> PlainLoop(std::u16string_view page,
                                          std::u16string_view address = kOtherAddress) {
        // The section is cut out in UTF-16 and only then converted, so the offsets and spans in
        // the loop below count UTF-8 bytes of this section, not units of the page.
        const std::string subject =
            Utf16ToUtf8(CutOutPictureSection(std::u16string(page), SelectEndMarker(address)));
        std::vector<std::u16string> links;
        std::size_t offset = 0;
        while (true) {
            const SearchResult result = m_pattern.FindNext(subject, offset);
            // No match and an engine error both stop the loop without a trace in the result. Tests
            // that need to tell them apart ask FindNext for the outcome.
            if (result.outcome != SearchOutcome::kMatch) {
                break;
            }
            const std::u16string match = Utf8ToUtf16(
                std::string_view(subject).substr(result.span.begin, result.span.end - result.span.begin));
            links.emplace_back(LineText(match));
            offset = result.span.end;
        }
        return links;
    }

    ImageLinkPattern m_pattern;
};

struct PatternCase {
    const char* name;
    std::u16string page;
    std::vector<std::u16string> expected;
};

TEST_F(ExtractTest, MatchesWhatThePatternDefines) {
    const PatternCase cases[] = {
        {"plain address", u"<img src=\"http://img01/a.jpg\">", {u"http://img01/a.jpg"}},
        {"suffix behind the first jpg is cut", u"http://img01/a/b.jpg_40x40.jpg", {u"http://img01/a/b.jpg"}},
        {"jpg followed directly by the next address",
         u"http://img01/a.jpghttp://img02/b.jpg",
         {u"http://img01/a.jpg", u"http://img02/b.jpg"}},
        {"first without jpg swallows the second",
         u"http://img01/a.png', 'http://img02/b.jpg",
         {u"http://img01/a.png', 'http://img02/b.jpg"}},
        {"address inside a match starts none",
         u"http://img01/a http://img02/b.jpg",
         {u"http://img01/a http://img02/b.jpg"}},
        {"CR LF between", u"http://img01/a.png\r\nhttp://img02/b.jpg", {u"http://img02/b.jpg"}},
        {"upper case everywhere", u"HTTP://IMG01/A.JPG", {}},
        {"upper case letter in front", u"http://Img01/a.jpg", {}},
        {"upper-case JPG alone", u"http://img01/a.JPG", {}},
        {"upper-case JPG then jpg on the line", u"http://img01/a.JPG b.jpg", {u"http://img01/a.JPG b.jpg"}},
        {"upper-case JPG then jpg on the next line", u"http://img01/a.JPG\nb.jpg", {}},
        {"https", u"https://img01/a.jpg", {}},
        {"protocol-relative", u"//img01/a.jpg", {}},
        {"text in front is not part", u"xhttp://img01/a.jpg", {u"http://img01/a.jpg"}},
        {"duplicates kept in order",
         u"http://img01/a.jpg http://img02/b.jpg http://img01/a.jpg",
         {u"http://img01/a.jpg", u"http://img02/b.jpg", u"http://img01/a.jpg"}},
        {"tab and quotes inside", u"http://img01/\t\"'<>.jpg", {u"http://img01/\t\"'<>.jpg"}},
        {"non-ASCII inside",
         u"http://img01/主图/\u00e9\U0001F600.jpg",
         {u"http://img01/主图/\u00e9\U0001F600.jpg"}},
        {"unpaired high surrogate becomes U+FFFD",
         u"http://img01/" + Units({0xD800}) + u".jpg",
         {u"http://img01/\uFFFD.jpg"}},
        {"unpaired low surrogate becomes U+FFFD",
         u"http://img01/" + Units({0xDC00, 0xD800}) + u"jpg",
         {u"http://img01/\uFFFD\uFFFDjpg"}},
        {"U+0000 does not break the match but cuts the line",
         u"http://img01/a" + Units({0}) + u"b http://img02/c.jpg http://img03/d.jpg",
         {u"http://img01/a", u"http://img03/d.jpg"}},
        {"U+0000 right after the start", u"http://img" + Units({0}) + u"jpg", {u"http://img"}},
        {"http://imgjpg", u"http://imgjpg", {}},
        {"http://img.jpg", u"http://img.jpg", {u"http://img.jpg"}},
        {"http://img01/axjpg", u"http://img01/axjpg", {u"http://img01/axjpg"}},
        {"too-early jpg skipped for the next", u"http://imgjpgjpg", {u"http://imgjpgjpg"}},
        {"the dot before jpg may be any character", u"http://img01/a-jpg", {u"http://img01/a-jpg"}},
        {"empty page", u"", {}},
        {"no jpg at all", u"http://img01/a.png http://img02/b.gif", {}},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Extract(c.page), c.expected);
        EXPECT_EQ(PlainLoop(c.page), c.expected);
    }
}

// Holds no expected links, because PlainLoop and ReferenceLinks supply them for each page.
struct LineCase {
    const char* name;
    std::u16string page;
};

// Each search is handed the subject only up to the last "jpg" of its line; these lines put matches, starts
// and newline characters where that cut could go wrong.
TEST_F(ExtractTest, CuttingAtTheLastJpgOfTheLineChangesNoEntry) {
    // In UTF-8, NEL is C2 85, LS is E2 80 A8 and PS is E2 80 A9. The rows with neighbouring
    // characters reuse single bytes of these: U+0080 is C2 80, U+2027 is E2 80 A7, U+2068 is E2 81
    // A8 and U+0185 is C6 85. A line end recognised by one byte alone would cut such lines too
    // early.
    const LineCase cases[] = {
        {"several matches on one line", u"http://img1/a.jpg x http://img2/b.jpg http://img3/c.jpg"},
        {"start behind the last jpg", u"http://img1/a.jpg http://img2/b.png\nhttp://img3/c.jpg"},
        {"start too close to the last jpg", u"http://img1/a.jpg http://imgjpg\nhttp://img3/c.jpg"},
        {"last jpg just one character behind", u"http://imgxjpg"},
        {"jpg only in front of the start", u"a.jpg http://img1/a.png\rb.jpg"},
        {"jpg on the next line only", u"http://img1/a\r\njpg http://img2/b.jpg"},
        {"empty lines between", u"http://img1/a.jpg\r\n\r\n\n\nhttp://img2/b.jpg\n"},
        {"newline right behind jpg", u"http://img1/a.jpg\nhttp://img2/b.jpg\n"},
        {"match reaches the end of the section", u"x http://img1/a.jpg"},
        {"start at the very end", u"http://img1/a.jpg http://img"},
        {"a start that fails, then one that matches", u"http://img1/a\vhttp://img2/b.jpg"},
        {"NEL, LS and PS end lines",
         u"http://img1/a\u0085b.jpg http://img2/\u2028c.jpg http://img3/\u2029d.jpg"},
        {"characters that share bytes with NEL, LS and PS",
         u"http://img1/\u0080\u00A0\u00C2\u2027\u202A\u2068\u2128\u0185.jpg"},
        {"NEL just behind a C2 byte", u"http://img1/\u00A0\u0085a.jpg http://img2/b.jpg"},
        {"LS just behind an E2 sequence", u"http://img1/\u2000\u2028a.jpg http://img2/b.jpg"},
        {"jpg in front of a newline and upper case behind", u"http://img1/a.jpg http://img2/b.JPG\fc.jpg"},
        {"multibyte character as the one before jpg", u"http://img\U0001F600jpg http://img\u4E3Bjpg"},
        {"many starts, one jpg at the end", u"http://img http://img http://img http://img x.jpg"},
        {"many starts without jpg, a match on the next line",
         u"http://imghttp://imghttp://img\nhttp://img1/a.jpg"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Extract(c.page), PlainLoop(c.page));
        // ReferenceLinks knows nothing of section markers. It can take the page as it stands only
        // because none of these rows contains one.
        EXPECT_EQ(Extract(c.page), ReferenceLinks(c.page));
    }
}

// Each start on a line of repeated starts without a "jpg" used to scan to the end of the line.
TEST_F(ExtractTest, ALongLineOfStartsStaysLinear) {
    // The line is 300,000 units long. Scanning to its end from each of 30,000 starts would take
    // about 4.5 billion steps. Only the results are asserted, so a loss of linear behaviour shows
    // as a very long run, not as a failed expectation.
    std::u16string starts;
    for (int i = 0; i < 30'000; ++i) {
        starts += u"http://img";
    }
    EXPECT_EQ(Extract(starts + u"\nhttp://img1/a.jpg"), std::vector<std::u16string>{u"http://img1/a.jpg"});
    // With a "jpg" at the end, the first start takes the whole line.
    EXPECT_EQ(Extract(starts + u"jpg\nhttp://img1/a.jpg"),
              (std::vector<std::u16string>{starts + u"jpg", u"http://img1/a.jpg"}));

    // The addresses touch without a separator, so one line holds 50,000 matches and its last "jpg"
    // lies behind all of them. Finding that "jpg" anew from every match would make this part slow.
    std::u16string matches;
    for (int i = 0; i < 50'000; ++i) {
        matches += u"http://img/a.jpg";
    }
    const std::vector<std::u16string> links = Extract(matches);
    ASSERT_EQ(links.size(), 50'000u);
    EXPECT_EQ(links, PlainLoop(matches));
}

TEST_F(ExtractTest, EachNewlineCharacterBreaksAMatch) {
    for (const char16_t newline : kNewlines) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<int>(newline));
        // The character needs to be a string of its own, because adding a char16_t to a literal
        // would move the pointer instead of appending.
        const std::u16string nl(1, newline);
        EXPECT_EQ(Extract(u"http://img01/a.png" + nl + u"http://img02/b.jpg"),
                  std::vector<std::u16string>{u"http://img02/b.jpg"});
        // The newline stands at each position in turn: directly behind the start, where the dot
        // belongs, and inside the run. Neither the run nor the dot may accept it.
        EXPECT_TRUE(Extract(u"http://img" + nl + u"a.jpg").empty());
        EXPECT_TRUE(Extract(u"http://img01" + nl + u"jpg").empty());
        EXPECT_TRUE(Extract(u"http://img01/a" + nl + u"b.jpg").empty());
    }
}

TEST_F(ExtractTest, SearchesOnlyThePictureSection) {
    const std::u16string page =
        u"http://img00/x.jpg tb-pic tb-s40 http://img01/a.jpg http://img02/b tb-share-opt .jpg "
        u"http://img03/c.jpg";
    EXPECT_EQ(Extract(page, kShopAddress), std::vector<std::u16string>{u"http://img01/a.jpg"});
    // With the other end marker absent, the section runs from the start marker to the end of the page.
    EXPECT_EQ(Extract(page, kOtherAddress),
              (std::vector<std::u16string>{u"http://img01/a.jpg", u"http://img02/b tb-share-opt .jpg",
                                           u"http://img03/c.jpg"}));
    // An end marker directly behind the start marker makes an empty section. The search must not
    // fall back to the whole page.
    EXPECT_TRUE(Extract(u"a tb-pic tb-s40J_SharePopupTrigger http://img01/a.jpg").empty());
}

TEST_F(ExtractTest, AppendsBehindWhatTheListHolds) {
    VectorImageLinkList list;
    // Running the same page twice gives two entries, so extraction neither clears the list nor
    // drops duplicates.
    ExtractImageLinks(m_pattern, kOtherAddress, u"http://img01/a.jpg", list);
    ExtractImageLinks(m_pattern, kOtherAddress, u"http://img01/a.jpg", list);
    EXPECT_EQ(list.Count(), 2);
}

// Refuses every line once it holds a given number of them.
class RefusingList : public VectorImageLinkList {
public:
    explicit RefusingList(std::int32_t room) : m_room(room) {}

protected:
    // The limit is tested before the base class stores anything, so a refused line leaves the list
    // unchanged. With a room of 2, the third insertion returns false.
    bool Insert(std::u16string_view line) override {
        return Count() < m_room && VectorImageLinkList::Insert(line);
    }

private:
    std::int32_t m_room;
};

TEST_F(ExtractTest, ARefusedLineFailsAndKeepsTheEntriesBefore) {
    RefusingList list(2);
    try {
        ExtractImageLinks(m_pattern, kOtherAddress,
                          u"http://img01/a.jpg http://img02/b.jpg http://img03/c.jpg", list);
        // FAIL returns from the test, so an extraction that ignores the refusal is reported here
        // and does not reach the check of the entries.
        FAIL() << "expected a failure";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), u"Unable to insert a line");
    }
    // The two lines stored before the failure stay, as nothing is rolled back. The extra
    // parentheses keep the preprocessor from splitting the macro argument at the comma between the
    // braces.
    EXPECT_EQ(list.Lines(), (std::vector<std::u16string>{u"http://img01/a.jpg", u"http://img02/b.jpg"}));
}

TEST_F(ExtractTest, AnEngineErrorEndsTheListSilently) {
    // From the second start the lazy run goes on past the engine's match limit (10,000,000) before it
    // reaches the "jpg"; without the limit it would match, and the search would go on to the last address.
    const std::u16string page =
        u"http://img01/a.jpg http://img" + std::u16string(10'500'000, u'x') + u"a.jpg\nhttp://img02/b.jpg";
    const std::vector<std::u16string> expected{u"http://img01/a.jpg"};
    // The first address takes 18 bytes and the space one more, so offset 19 is exactly the second
    // start. This confirms that the engine error, and not a plain lack of matches, ends the lists
    // compared below.
    EXPECT_EQ(m_pattern.FindNext(Utf16ToUtf8(page), 19).outcome, SearchOutcome::kEngineError);
    EXPECT_EQ(Extract(page), expected);
    EXPECT_EQ(PlainLoop(page), expected);
}

TEST_F(ExtractTest, ALongLineThatNoJpgCompletesIsSkipped) {
    // The search over the whole subject runs into the match limit on the second start and ends the list
    // there; no search is started on the rest of this line, as no match can start there.
    const std::u16string page =
        u"http://img01/a.jpg http://img" + std::u16string(10'500'000, u'x') + u"\nhttp://img02/b.jpg";
    // Here the two loops are meant to differ. The last "jpg" of the first line lies in front of
    // the second start, so Extract moves on to the next line and finds its address.
    EXPECT_EQ(Extract(page), (std::vector<std::u16string>{u"http://img01/a.jpg", u"http://img02/b.jpg"}));
    EXPECT_EQ(PlainLoop(page), std::vector<std::u16string>{u"http://img01/a.jpg"});
}

TEST_F(ExtractTest, AgreesWithThePlainLoopAndAHandWrittenMatcherOnRandomPages) {
    const std::u16string pieces[] = {u"http://img",
                                     u"http://img01/",
                                     u"http://im",
                                     u"ttp://img",
                                     u"h",
                                     u"jpg",
                                     u".jpg",
                                     u"j",
                                     u"jp",
                                     u"pg",
                                     u"g",
                                     u"x",
                                     u" ",
                                     u"\t",
                                     u"\n",
                                     u"\r",
                                     u"\r\n",
                                     u"\v",
                                     u"\f",
                                     u"\u0085",
                                     u"\u2028",
                                     u"\u2029",
                                     u"\u0080",
                                     u"\u00A0",
                                     u"\u00C2",
                                     u"\u2027",
                                     u"\u202A",
                                     u"\u2068",
                                     Units({0}),
                                     Units({0xD800}),
                                     Units({0xDC00}),
                                     u"\U0001F600",
                                     u"主",
                                     u"HTTP://IMG",
                                     u"https://img",
                                     u"//img",
                                     u"JPG",
                                     u"tb-pic tb-s40",
                                     u"J_SharePopupTrigger",
                                     u"tb-share-opt",
                                     u"\uFFFD"};
    // The seed is fixed, and the C++ standard defines the output of std::mt19937, so every run
    // tests the same pages. Adding or removing a piece changes nearly all of them.
    std::mt19937 random(20240601u);
    for (int round = 0; round < 4000; ++round) {
        std::u16string page;
        // Gives 0 to 59 pieces, so empty pages occur as well.
        const std::size_t pieceCount = random() % 60;
        for (std::size_t i = 0; i < pieceCount; ++i) {
            page += pieces[random() % std::size(pieces)];
        }
        for (const std::u16string_view address : {kOtherAddress, kShopAddress}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " page " << Utf16ToUtf8(page)
                                            << " address " << Utf16ToUtf8(address));
            const std::u16string endMarker = SelectEndMarker(address);
            const std::vector<std::u16string> links = Extract(page, address);
            EXPECT_EQ(links, PlainLoop(page, address));
            // The section is cut out first because ReferenceLinks searches all the text it is
            // given.
            EXPECT_EQ(links, ReferenceLinks(CutOutPictureSection(page, endMarker)));
        }
    }
}

TEST_F(ExtractTest, SurvivesEveryCodeUnitAndLargePages) {
    std::u16string everyUnit;
    // The counter is wider than a code unit on purpose: a char16_t would wrap from 0xFFFF to 0 and
    // the loop would never end. In ascending order only 0xDBFF and 0xDC00 form a valid pair, and
    // the other surrogates stay unpaired.
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
        everyUnit.push_back(static_cast<char16_t>(unit));
    }
    const std::u16string binary = everyUnit + u"http://img01/a.jpg" + everyUnit;
    EXPECT_EQ(Extract(binary), ReferenceLinks(binary));

    std::u16string large;
    const std::u16string line = u"<li><img src=\"http://img01.example/bao/主图/1.jpg_60x60.jpg\"></li>\r\n";
    while (large.size() < 4'000'000) {
        large += line;
    }
    const std::vector<std::u16string> links = Extract(large);
    // The page consists of whole lines, so the division gives their number. Each line yields one
    // link, since the "_60x60.jpg" behind the first "jpg" contains no new start.
    ASSERT_EQ(links.size(), large.size() / line.size());
    EXPECT_EQ(links.front(), u"http://img01.example/bao/主图/1.jpg");
}

}  // namespace
}  // namespace fotomanta
