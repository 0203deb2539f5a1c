// The plan that every front end reads: each picture knows its part, its option and its number in
// the item, and a chosen part of the plan is saved as an item of only those pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Utf.h"
#include "run/ItemRun.h"

namespace fotomanta::test {
namespace {

// Three gallery pictures, six options and three description pictures take places 0 to 2, 3 to 8
// and 9 to 11 of the whole plan. The options mix two groups, one option without a name and two
// without a group. Other entries interrupt 颜色分类, which shows that its count resumes.
ItemPage Item() {
    ItemPage page;
    page.gallery = {u"g1", u"g2", u"g3"};
    page.options = {{u"颜色分类", u"红色", u"o1"}, {u"颜色分类", u"", u"o2"},     {u"", u"", u"s1"},
                    {u"尺码", u"L", u"o3"},        {u"颜色分类", u"蓝色", u"o4"}, {u"", u"", u"s2"}};
    page.description = {u"d1", u"d2", u"d3"};
    return page;
}

// "part group/name number address" of each picture.
std::vector<std::string> Described(const std::vector<PlannedPicture>& plan) {
    // Indexed by the numeric value of the picture's part, so the order here must match the
    // enumerators.
    static const char* const kParts[] = {"gallery", "option", "description"};
    std::vector<std::string> lines;
    for (const PlannedPicture& picture : plan)
        lines.push_back(std::string(kParts[static_cast<int>(picture.part)]) + " " +
                        Utf16ToUtf8(picture.group + u"/" + picture.name) + " " +
                        std::to_string(picture.number) + " " + Utf16ToUtf8(picture.address));
    return lines;
}

// "folder/stem address" of each picture.
std::vector<std::string> Files(const std::vector<PlannedPicture>& plan) {
    std::vector<std::string> lines;
    for (const PlannedPicture& picture : plan)
        lines.push_back(Utf16ToUtf8((picture.folder.empty() ? u"" : picture.folder + u"/") + picture.stem +
                                    u" " + picture.address));
    return lines;
}

TEST(PlanChosenPicturesTest, EachPlannedPictureKnowsItsPartItsOptionAndItsNumber) {
    // 颜色分类 counts 1, 2, 3 across the entries between, and 尺码 starts at 1 again. Options without a
    // group continue the gallery's count: after three gallery pictures, s1 is number 4 and s2
    // number 5.
    EXPECT_EQ(Described(PlanItemPictures(Item(), {true, true})),
              (std::vector<std::string>{"gallery / 1 g1", "gallery / 2 g2", "gallery / 3 g3",
                                        "option 颜色分类/红色 1 o1", "option 颜色分类/ 2 o2", "option / 4 s1",
                                        "option 尺码/L 1 o3", "option 颜色分类/蓝色 3 o4", "option / 5 s2",
                                        "description / 1 d1", "description / 2 d2", "description / 3 d3"}));
}

TEST(PlanChosenPicturesTest, AChosenPartIsNumberedAgainInTheOrderOfThePlan) {
    const std::vector<PlannedPicture> whole = PlanItemPictures(Item(), {true, true});
    // `chosen` holds places in the whole plan, and `files` the stems after renumbering. Choosing
    // 2, 5 and 8 takes g3, s1 and s2, which held 3, 4 and 5 and now get 1, 2 and 3.
    const struct {
        const char* what;
        std::vector<std::size_t> chosen;
        std::vector<std::string> files;
    } cases[] = {
        {"everything, as the whole item", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, Files(whole)},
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
        // These copies still carry the whole plan's numbers and stems, so merely passing them
        // through would fail the cases that skip earlier pictures.
        std::vector<PlannedPicture> chosen;
        for (const std::size_t place : c.chosen)
            chosen.push_back(whole[place]);
        const std::vector<PlannedPicture> plan = PlanChosenPictures(chosen);
        EXPECT_EQ(Files(plan), c.files);
        // Ends the test on a size mismatch, since the loop below indexes both lists by the plan's
        // size.
        ASSERT_EQ(plan.size(), chosen.size());
        for (std::size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].address, chosen[i].address) << "the chosen keep their order";
            EXPECT_EQ(plan[i].part, chosen[i].part);
        }
    }
}

}  // namespace
}  // namespace fotomanta::test
