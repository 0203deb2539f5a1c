// The name rule over hostile names, unique names in one folder, the plan of an item's files, the
// item folder's name and the item id of an address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Utf.h"
#include "run/FileNameRule.h"
#include "run/ItemRun.h"
#include "run/UniqueNames.h"

namespace fotomanta {
namespace {

std::u16string Repeat(std::u16string_view piece, int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

std::size_t CodePointsIn(std::u16string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsLowSurrogate(text[i]))
            ++count;
    }
    return count;
}

TEST(NameByRuleTest, HostileNamesBecomeNamesEveryDiskKeeps) {
    struct Case {
        const char* what;
        std::u16string name;
        std::u16string expected;
    };
    const std::u16string emoji = u"\U0001F534";  // 🔴, a surrogate pair
    const Case cases[] = {
        {"plain", u"红色", u"红色"},
        {"a slash", u"黑/白", u"黑_白"},
        {"every refused sign", u"a/b\\c:d*e?f\"g<h>i|j", u"a_b_c_d_e_f_g_h_i_j"},
        {"a path upwards", u"../../etc/passwd", u"_.._etc_passwd"},
        {"dots only", u"..", u"7"},
        {"one dot", u".", u"7"},
        {"spaces and dots at the ends", u"  . 红色 .. ", u"红色"},
        {"inner spaces and dots stay", u"L 码.加大", u"L 码.加大"},
        {"control characters", u"a\tb\nc\rd\x01\x7F\u0085e", u"a_b_c_d___e"},
        {"a NUL", std::u16string(u"a\0b", 3), u"a_b"},
        {"an unpaired surrogate", std::u16string(u"a") + char16_t(0xD800) + u"b", u"a_b"},
        {"empty", u"", u"7"},
        {"spaces only", u"   ", u"7"},
        {"a device name", u"CON", u"CON_"},
        {"a device name in lower case with an extension", u"nul.txt", u"nul_.txt"},
        {"COM1 and LPT9", u"com1", u"com1_"},
        {"a longer name that begins like one", u"CONSOLE", u"CONSOLE"},
        {"an emoji kept whole", u"红" + emoji, u"红" + emoji},
        {"a cut that would end in a space", Repeat(u"a", 79) + u" b", Repeat(u"a", 79)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf16ToUtf8(NameByRule(c.name, u"7")), Utf16ToUtf8(c.expected));
    }
}

TEST(NameByRuleTest, WindowsDeviceNamesGetAnUnderscoreBehindThem) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"CON", u"CON_"},
        {u"prn", u"prn_"},
        {u"Aux", u"Aux_"},
        {u"nul.txt", u"nul_.txt"},
        {u"COM0", u"COM0_"},
        {u"com9", u"com9_"},
        {u"LPT0", u"LPT0_"},
        {u"lpt9.jpg", u"lpt9_.jpg"},
        {u"COM\u00B9", u"COM\u00B9_"},
        {u"com\u00B2.x", u"com\u00B2_.x"},
        {u"LPT\u00B3", u"LPT\u00B3_"},
        {u"lpt\u00B9.a.b", u"lpt\u00B9_.a.b"},
        {u"CONIN$", u"CONIN$_"},
        {u"conout$.log", u"conout$_.log"},
        // Windows drops the spaces before the dot, and the rule the ones at the ends.
        {u"NUL .txt", u"NUL_ .txt"},
        {u"con   .a", u"con_   .a"},
        {u"  AUX . ", u"AUX_"},
        {u"-CON", u"CON_"},
        // Names that only begin or end like a device's.
        {u"COM10", u"COM10"},
        {u"COM", u"COM"},
        {u"LPT", u"LPT"},
        {u"COM\u2074", u"COM\u2074"},  // a superscript 4: no port
        {u"CONIN", u"CONIN"},
        {u"CONOUT$$", u"CONOUT$$"},
        {u"NUL x.txt", u"NUL x.txt"},
        {u"x.CON", u"x.CON"},
        {u"CON_", u"CON_"},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(Utf16ToUtf8(name));
        EXPECT_EQ(Utf16ToUtf8(NameByRule(name, u"7")), Utf16ToUtf8(expected));
    }
}

TEST(NameByRuleTest, NoNameBeginsWithAHyphen) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"-淘宝网", u"淘宝网"}, {u"--rf", u"rf"},   {u"- . -x", u"x"}, {u"-", u"7"},
        {u" - . - ", u"7"},      {u"a-b-", u"a-b-"},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(Utf16ToUtf8(name));
        EXPECT_EQ(Utf16ToUtf8(NameByRule(name, u"7")), Utf16ToUtf8(expected));
    }
}

TEST(NameByRuleTest, LongNamesAreCutBetweenCharacters) {
    struct Case {
        const char* what;
        std::u16string name;
        std::size_t codePoints;
    };
    const Case cases[] = {
        {"300 ASCII letters", Repeat(u"a", 300), kLongestName},
        {"300 CJK characters", Repeat(u"颜", 300), 66},  // 200 UTF-8 bytes hold 66 of three bytes
        {"emoji at the cut", Repeat(u"a", 79) + Repeat(u"\U0001F534", 5), kLongestName},
        {"emoji only", Repeat(u"\U0001F534", 100), 50},  // four bytes each
        {"79 letters and one CJK", Repeat(u"a", 79) + u"颜色", kLongestName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string cut = NameByRule(c.name, u"1");
        EXPECT_EQ(CodePointsIn(cut), c.codePoints);
        EXPECT_LE(Utf16ToUtf8(cut).size(), 200u);
        ASSERT_FALSE(cut.empty());
        EXPECT_FALSE(IsHighSurrogate(cut.back())) << "a surrogate pair split";
        EXPECT_EQ(Utf16ToUtf8(cut), Utf16ToUtf8(std::u16string_view(c.name).substr(0, cut.size())));
    }
}

TEST(UniqueNamesTest, SecondOfANameGetsANumberWhateverItsCase) {
    UniqueNames names;
    const std::vector<std::pair<std::u16string, std::u16string>> takes = {
        {u"红色", u"红色"},     {u"红色", u"红色 (2)"}, {u"Red", u"Red"},
        {u"RED", u"RED (2)"},   {u"red", u"red (3)"},   {u"红色 (2)", u"红色 (2) (2)"},
        {u"红色", u"红色 (3)"}, {u"Ä", u"Ä"},           {u"ä", u"ä (2)"},
    };
    for (const auto& [name, expected] : takes) {
        SCOPED_TRACE(Utf16ToUtf8(name));
        EXPECT_EQ(Utf16ToUtf8(names.Take(name)), Utf16ToUtf8(expected));
    }
}

TEST(UniqueNamesTest, AFileKeptByItsStemTakesEveryExtensionAPictureMayGet) {
    UniqueNames names;
    names.KeepForFile(u"1");
    names.KeepForFile(u"2");
    const std::vector<std::pair<std::u16string, std::u16string>> takes = {
        {u"1.jpg", u"1.jpg (2)"},
        {u"1.JPG", u"1.JPG (3)"},
        {u"1", u"1 (2)"},
        {u"2.png", u"2.png (2)"},
        {u"2.jpeg", u"2.jpeg (2)"},
        {u"2.webp", u"2.webp (2)"},
        {u"1.jpg (2)", u"1.jpg (2) (2)"},
        // No picture gets these: an extension is one dot and 1 to 5 letters or digits.
        {u"1.tar.gz", u"1.tar.gz"},
        {u"1.toolong", u"1.toolong"},
        {u"1.", u"1."},
        {u"1.j g", u"1.j g"},
        {u"3.jpg", u"3.jpg"},
        {u"11.jpg", u"11.jpg"},
    };
    for (const auto& [name, expected] : takes) {
        SCOPED_TRACE(Utf16ToUtf8(name));
        EXPECT_EQ(Utf16ToUtf8(names.Take(name)), Utf16ToUtf8(expected));
    }
}

std::vector<std::string> PlanLines(const std::vector<PlannedPicture>& plan) {
    std::vector<std::string> lines;
    for (const PlannedPicture& picture : plan)
        lines.push_back(Utf16ToUtf8((picture.folder.empty() ? u"" : picture.folder + u"/") + picture.stem +
                                    u" " + picture.address));
    return lines;
}

ItemPage PageWithEverything() {
    ItemPage page;
    page.gallery = {u"g1", u"g2"};
    page.options = {{u"颜色分类", u"红色", u"o1"}, {u"颜色分类", u"黑/白", u"o2"},
                    {u"颜色分类", u"红色", u"o3"}, {u"颜色分类", u"", u"o4"},
                    {u"尺码", u"..", u"o5"},       {u"颜色分类", u"RED", u"o6"},
                    {u"颜色分类", u"red", u"o7"},  {u"", u"", u"s1"},
                    {u"详情", u"x", u"o8"}};
    page.description = {u"d1", u"d2", u"d3"};
    return page;
}

TEST(PlanItemPicturesTest, GalleryOptionsAndDescriptionEachInTheirPlace) {
    struct Case {
        const char* what;
        ItemParts parts;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"the gallery alone", {}, {"1 g1", "2 g2"}},
        {"with the options",
         {true, false},
         {"1 g1", "2 g2", "颜色分类/红色 o1", "颜色分类/黑_白 o2", "颜色分类/红色 (2) o3", "颜色分类/4 o4",
          "尺码/1 o5", "颜色分类/RED o6", "颜色分类/red (2) o7", "3 s1", "详情/x o8"}},
        {"with the description", {false, true}, {"1 g1", "2 g2", "详情/1 d1", "详情/2 d2", "详情/3 d3"}},
        {"everything: a group named 详情 steps aside for the description",
         {true, true},
         {"1 g1", "2 g2", "颜色分类/红色 o1", "颜色分类/黑_白 o2", "颜色分类/红色 (2) o3", "颜色分类/4 o4",
          "尺码/1 o5", "颜色分类/RED o6", "颜色分类/red (2) o7", "3 s1", "详情 (2)/x o8", "详情/1 d1",
          "详情/2 d2", "详情/3 d3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlanLines(PlanItemPictures(PageWithEverything(), c.parts)), c.expected);
    }
}

TEST(PlanItemPicturesTest, GroupNamesGoThroughTheRule) {
    ItemPage page;
    page.gallery = {u"g1"};
    page.options = {{u"颜色/尺码", u"红", u"o1"},
                    {u"...", u"蓝", u"o2"},
                    {u"Colour", u"a", u"o3"},
                    {u"colour", u"b", u"o4"}};
    EXPECT_EQ(PlanLines(PlanItemPictures(page, {true, false})),
              (std::vector<std::string>{"1 g1", "颜色_尺码/红 o1", "选项/蓝 o2", "Colour/a o3",
                                        "colour (2)/b o4"}));
}

TEST(PlanItemPicturesTest, AGroupsFolderStepsAsideFromEveryFileAtTheTop) {
    ItemPage page;
    page.gallery = {u"g1", u"g2"};
    // A group may come before the option without a group that takes the name 3 at the top.
    page.options = {{u"1.jpg", u"a", u"o1"},     {u"1", u"b", u"o2"},    {u"2.PNG", u"c", u"o3"},
                    {u"3.gif", u"d", u"o4"},     {u"", u"", u"s1"},      {u"4.jpg", u"e", u"o5"},
                    {u"1.jpg (2)", u"f", u"o6"}, {u"详情", u"g", u"o7"}, {u"1.tar.gz", u"h", u"o8"}};
    page.description = {u"d1"};
    EXPECT_EQ(PlanLines(PlanItemPictures(page, {true, true})),
              (std::vector<std::string>{"1 g1", "2 g2", "1.jpg (2)/a o1", "1 (2)/b o2", "2.PNG (2)/c o3",
                                        "3.gif (2)/d o4", "3 s1", "4.jpg/e o5", "1.jpg (2) (2)/f o6",
                                        "详情 (2)/g o7", "1.tar.gz/h o8", "详情/1 d1"}));
    // With one gallery picture the option without a group is 2, so 3.gif keeps its name; without
    // the description so does 详情.
    page.gallery = {u"g1"};
    EXPECT_EQ(
        PlanLines(PlanItemPictures(page, {true, false})),
        (std::vector<std::string>{"1 g1", "1.jpg (2)/a o1", "1 (2)/b o2", "2.PNG (2)/c o3", "3.gif/d o4",
                                  "2 s1", "4.jpg/e o5", "1.jpg (2) (2)/f o6", "详情/g o7", "1.tar.gz/h o8"}));
}

TEST(PlanItemPicturesTest, AGroupsFolderStepsAsideFromTheVideosFile) {
    struct Case {
        const char* what;
        std::u16string group;
        ItemParts parts;
        std::u16string video;
        std::string expected;
    };
    const Case cases[] = {
        {"the video saved", u"主图视频.mp4", {true, false, true}, u"v1", "主图视频.mp4 (2)/a o1"},
        {"in another case", u"主图视频.MP4", {true, false, true}, u"v1", "主图视频.MP4 (2)/a o1"},
        {"the video saved, a folder of its stem", u"主图视频", {true, false, true}, u"v1", "主图视频/a o1"},
        {"the video not asked for", u"主图视频.mp4", {true, false, false}, u"v1", "主图视频.mp4/a o1"},
        {"no video on the page", u"主图视频.mp4", {true, false, true}, u"", "主图视频.mp4/a o1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemPage page;
        page.gallery = {u"g1"};
        page.options = {{c.group, u"a", u"o1"}};
        page.video = c.video;
        EXPECT_EQ(PlanLines(PlanItemPictures(page, c.parts)), (std::vector<std::string>{"1 g1", c.expected}));
    }
}

// An item with every kind of picture, for the plan's own fields.
ItemPage ItemOfEveryPart() {
    ItemPage page;
    page.gallery = {u"g1", u"g2", u"g3"};
    page.options = {{u"颜色分类", u"红色", u"o1"}, {u"颜色分类", u"", u"o2"},     {u"", u"", u"s1"},
                    {u"尺码", u"L", u"o3"},        {u"颜色分类", u"蓝色", u"o4"}, {u"", u"", u"s2"}};
    page.description = {u"d1", u"d2", u"d3"};
    return page;
}

// "part group/name number address" of each picture.
std::vector<std::string> Described(const std::vector<PlannedPicture>& plan) {
    static const char* const kParts[] = {"gallery", "option", "description"};
    std::vector<std::string> lines;
    for (const PlannedPicture& picture : plan)
        lines.push_back(std::string(kParts[static_cast<int>(picture.part)]) + " " +
                        Utf16ToUtf8(picture.group + u"/" + picture.name) + " " +
                        std::to_string(picture.number) + " " + Utf16ToUtf8(picture.address));
    return lines;
}

TEST(PlanChosenPicturesTest, EachPlannedPictureKnowsItsPartItsOptionAndItsNumber) {
    EXPECT_EQ(Described(PlanItemPictures(ItemOfEveryPart(), {true, true})),
              (std::vector<std::string>{"gallery / 1 g1", "gallery / 2 g2", "gallery / 3 g3",
                                        "option 颜色分类/红色 1 o1", "option 颜色分类/ 2 o2", "option / 4 s1",
                                        "option 尺码/L 1 o3", "option 颜色分类/蓝色 3 o4", "option / 5 s2",
                                        "description / 1 d1", "description / 2 d2", "description / 3 d3"}));
}

TEST(PlanChosenPicturesTest, AChosenPartIsNumberedAgainInTheOrderOfThePlan) {
    const std::vector<PlannedPicture> whole = PlanItemPictures(ItemOfEveryPart(), {true, true});
    const struct {
        const char* what;
        std::vector<std::size_t> chosen;
        std::vector<std::string> files;
    } cases[] = {
        {"everything, as the whole item", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, PlanLines(whole)},
        {"the gallery's second and third", {1, 2}, {"1 g2", "2 g3"}},
        {"options without a group count on from the gallery chosen", {2, 5, 8}, {"1 g3", "2 s1", "3 s2"}},
        {"a group's unnamed option takes its number among the group's chosen",
         {4, 7},
         {"颜色分类/1 o2", "颜色分类/蓝色 o4"}},
        {"the description's last alone", {11}, {"详情/1 d3"}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PlannedPicture> chosen;
        for (const std::size_t place : c.chosen)
            chosen.push_back(whole[place]);
        const std::vector<PlannedPicture> plan = PlanChosenPictures(chosen);
        EXPECT_EQ(PlanLines(plan), c.files);
        ASSERT_EQ(plan.size(), chosen.size());
        for (std::size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].address, chosen[i].address) << "the chosen keep their order";
            EXPECT_EQ(plan[i].part, chosen[i].part);
        }
    }
}

// The video chosen with the pictures takes no place among them, but keeps its file's name free.
TEST(PlanChosenPicturesTest, AChosenVideoKeepsItsFileNameFree) {
    ItemPage page;
    page.gallery = {u"g1"};
    page.options = {{u"主图视频.mp4", u"a", u"o1"}};
    page.video = u"v1";
    const PlannedPicture video = PlannedVideo(page);
    EXPECT_EQ(PlanLines({video}), std::vector<std::string>{"主图视频 v1"});
    EXPECT_EQ(video.part, PicturePart::Video);
    const std::vector<PlannedPicture> whole = PlanItemPictures(page, {true, false, true});
    const struct {
        const char* what;
        std::vector<PlannedPicture> chosen;
        std::vector<std::string> files;
    } cases[] = {
        {"with the video", {whole[0], video, whole[1]}, {"1 g1", "主图视频.mp4 (2)/a o1"}},
        {"without it", {whole[0], whole[1]}, {"1 g1", "主图视频.mp4/a o1"}},
        {"the video alone", {video}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlanLines(PlanChosenPictures(c.chosen)), c.files);
    }
}

TEST(ItemFolderNameTest, IdAndTitleByTheRule) {
    struct Case {
        std::u16string item;
        std::u16string title;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"605258110430", u"Apple/苹果 iPhone 11", u"605258110430 Apple_苹果 iPhone 11"},
        {u"45383717461", u"", u"45383717461"},
        {u"", u"泡泡镜", u"泡泡镜"},
        {u"", u"", u"page 3"},
        {u"", u"...", u"page 3"},
        {u"", u"-", u"page 3"},
        {u"", u"- 新款", u"新款"},
    };
    for (const Case& c : cases) {
        ItemPage page;
        page.item = c.item;
        page.title = c.title;
        SCOPED_TRACE(Utf16ToUtf8(c.item + u"|" + c.title));
        EXPECT_EQ(Utf16ToUtf8(ItemFolderName(page, u"page 3")), Utf16ToUtf8(c.expected));
    }
}

TEST(ItemIdOfAddressTest, TheIdParameterOfTheQuery) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"https://item.taobao.com/item.htm?id=45383717461", u"45383717461"},
        {u"https://detail.tmall.com/item.htm?spm=a1z10&id=605258110430&skuId=4", u"605258110430"},
        {u"https://item.taobao.com/item.htm?itemId=1&xid=2", u""},
        {u"https://item.taobao.com/item.htm#id=3", u""},
        {u"https://item.taobao.com/item.htm?a=1#id=3", u""},
        {u"https://item.taobao.com/item.htm", u""},
        // Only an item id counts, as on the page: digits, at most 20 of them; the first such one.
        {u"https://item.taobao.com/item.htm?id=abc", u""},
        {u"https://item.taobao.com/item.htm?id=12a", u""},
        {u"https://item.taobao.com/item.htm?id=", u""},
        {u"https://item.taobao.com/item.htm?id=%31%32", u""},
        {u"https://item.taobao.com/item.htm?id=\uFF11\uFF12", u""},
        {u"https://item.taobao.com/item.htm?id=123456789012345678901", u""},
        {u"https://item.taobao.com/item.htm?id=12345678901234567890", u"12345678901234567890"},
        {u"https://item.taobao.com/item.htm?id=x%22y&id=77", u"77"},
    };
    for (const auto& [address, expected] : cases) {
        SCOPED_TRACE(Utf16ToUtf8(address));
        EXPECT_EQ(Utf16ToUtf8(ItemIdOfAddress(address)), Utf16ToUtf8(expected));
    }
}

}  // namespace
}  // namespace fotomanta
