// The whole item in sections, against nginx over TLS on 127.0.0.1: the gallery, an option group
// and the description each with its header, its tick for the whole section and its count; the
// boxes that show the parts, kept in the settings; Download in the command line's layout, every
// picture fetched once.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "GalleryNginxTest.h"
#include "TestPictures.h"
#include "gallery/GalleryModel.h"
#include "gallery/GallerySettings.h"
#include "gallery/PictureGrid.h"
#include "gallery/SectionHeader.h"
#include "gallery/SectionView.h"
#include "support/FolderFiles.h"
#include "support/LoopbackNginx.h"

namespace fotomanta::test {
namespace {

namespace fs = std::filesystem;

// Every file under `folder`, by its path inside it.
Files FilesUnder(const fs::path& folder) {
    Files files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
    }
    return files;
}

class SectionTest : public GalleryNginxTest {
protected:
    void SetUp() override {
        GalleryNginxTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fs::create_directories(m_nginx->Root() / "p");
        for (const auto& [name, bytes] : m_served)
            std::ofstream(m_nginx->Root() / "p" / name, std::ios::binary) << bytes;
        const auto at = [this](const char* name) { return m_nginx->HttpsUrl(std::string("/p/") + name); };
        const std::string page =
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>红鞋-淘宝网</title>\n"
            "<script>\nvar g_config = {\n    itemId : '42',\n    auctionImages    : [\"" +
            at("g1.jpg") + "\",\"" + at("g2.png") +
            "\"]\n};\n</script></head>\n<body><ul id=\"J_UlThumb\"></ul>\n"
            "<dl class=\"J_Prop tb-prop tb-clear\"><dt class=\"tb-property-type\">颜色分类</dt><dd><ul>"
            "<li data-value=\"1:1\"><a href=\"#\" style=\"background:url(" +
            at("red.jpg") +
            ") center no-repeat;\"><span>红色</span></a></li>"
            "<li data-value=\"1:2\"><a href=\"#\" style=\"background:url(" +
            at("blue.png") +
            ") center no-repeat;\"><span>蓝色</span></a></li></ul></dd></dl>\n"
            "<div id=\"J_DivItemDesc\"><p><img src=\"" +
            at("d1.jpg") + "\"><img src=\"" + at("d2.jpg") + "\"><img src=\"" + at("d3.jpg") +
            "\"></p></div>\n</body></html>\n";
        std::ofstream(m_nginx->Root() / "item.html", std::ios::binary) << page;
    }

    QString PageAddress() const { return QString::fromStdString(m_nginx->HttpsUrl("/item.html")); }

    std::map<std::string, std::string> m_served = {
        {"g1.jpg", PictureBytes("JPEG", 640, 480, Qt::red)},
        {"g2.png", PictureBytes("PNG", 300, 600, Qt::green)},
        {"red.jpg", PictureBytes("JPEG", 800, 800, Qt::red)},
        {"blue.png", PictureBytes("PNG", 200, 100, Qt::blue)},
        {"d1.jpg", PictureBytes("JPEG", 750, 1000, Qt::gray)},
        {"d2.jpg", PictureBytes("JPEG", 750, 500, Qt::cyan)},
        {"d3.jpg", PictureBytes("JPEG", 750, 300, Qt::yellow)},
    };
};

TEST_F(SectionTest, EachPartHasASectionWithItsHeaderTickAndCount) {
    ASSERT_TRUE(OpenAndWait(PageAddress()));
    const GalleryModel& model = *Window().Model();
    ASSERT_EQ(model.Sections().size(), 3U) << Window().MessageLabel()->text().toStdString();
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"Gallery", "2 of 2"}, {"颜色分类", "2 of 2"}, {"Description", "3 of 3"}};
    for (int section = 0; section < 3; ++section) {
        SCOPED_TRACE(section);
        SectionHeader& header = Header(section);
        EXPECT_EQ(header.accessibleName().toStdString(), expected[static_cast<std::size_t>(section)].first);
        EXPECT_EQ(header.CountLabel()->text().toStdString(),
                  expected[static_cast<std::size_t>(section)].second);
        EXPECT_EQ(header.Tick()->checkState(), Qt::Checked);
        // Screen readers find the tick inside the header, as a checkable control named "Tick all".
        QAccessibleInterface* head = QAccessible::queryAccessibleInterface(&header);
        ASSERT_NE(head, nullptr);
        bool found = false;
        for (int child = 0; child < head->childCount(); ++child) {
            QAccessibleInterface* tick = head->child(child);
            if (tick != nullptr && tick->text(QAccessible::Name) == QStringLiteral("Tick all")) {
                found = true;
                EXPECT_TRUE(tick->state().checkable);
                EXPECT_TRUE(tick->state().checked);
            }
        }
        EXPECT_TRUE(found);
    }
    // The views hold their own section's tiles only, as screen readers see them.
    EXPECT_EQ(Window().Pictures()->Views()[1]->model()->rowCount(), 2);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Window().Pictures()->Views()[2])->childCount(), 3);

    // Options are captioned by their names, pictures by their number in their part, with the size
    // once fetched.
    ASSERT_EVENTUALLY_EQ(model.index(2).data(Qt::DisplayRole).toString(), QStringLiteral("红色 · 800×800"),
                         kWindowStepMs);
    ASSERT_EVENTUALLY_EQ(model.index(6).data(Qt::DisplayRole).toString(), QStringLiteral("3 · 750×300"),
                         kWindowStepMs);
    EXPECT_EQ(model.Count(), 2) << "options and description are hidden until their boxes are ticked";
    EXPECT_FALSE(Header(1).isVisibleTo(&Window()));
    EXPECT_FALSE(Header(2).isVisibleTo(&Window()));
}

TEST_F(SectionTest, ASectionsTickTicksAllOfItAndItsCountFollowsTheTiles) {
    ASSERT_TRUE(OpenAndWait(PageAddress()));
    QTest::mouseClick(Window().DescriptionPicturesBox(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(Header(2).isVisibleTo(&Window()));
    GalleryModel& model = *Window().Model();
    EXPECT_EQ(model.TickedRows(), (std::vector<int>{0, 1, 4, 5, 6}));

    QTest::mouseClick(Header(2).Tick(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(Header(2).CountLabel()->text(), QStringLiteral("0 of 3"));
    EXPECT_EQ(Header(2).Tick()->checkState(), Qt::Unchecked);
    EXPECT_EQ(model.TickedRows(), (std::vector<int>{0, 1}));

    model.setData(model.index(5), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(Header(2).CountLabel()->text(), QStringLiteral("1 of 3"));
    EXPECT_EQ(Header(2).Tick()->checkState(), Qt::PartiallyChecked);
    // A partly ticked section's tick ticks all of it, then unticks all.
    QTest::mouseClick(Header(2).Tick(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(Header(2).CountLabel()->text(), QStringLiteral("3 of 3"));
    QTest::mouseClick(Header(2).Tick(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(Header(2).CountLabel()->text(), QStringLiteral("0 of 3"));
    EXPECT_EQ(Header(0).CountLabel()->text(), QStringLiteral("2 of 2")) << "other sections keep theirs";
}

TEST_F(SectionTest, TheBoxesStateSurvivesARestart) {
    Window();
    EXPECT_FALSE(Window().OptionPicturesBox()->isChecked());
    EXPECT_FALSE(Window().DescriptionPicturesBox()->isChecked());
    QTest::mouseClick(Window().DescriptionPicturesBox(), Qt::LeftButton, {}, QPoint(4, 4));
    window.reset();
    EXPECT_TRUE(Window().DescriptionPicturesBox()->isChecked());
    EXPECT_FALSE(Window().OptionPicturesBox()->isChecked());
    EXPECT_TRUE(Window().Model()->ShowsDescription());
}

TEST_F(SectionTest, DownloadSavesTheTickedPartsInTheCommandLinesLayoutFetchingEachPictureOnce) {
    ASSERT_TRUE(OpenAndWait(PageAddress()));
    QTest::mouseClick(Window().OptionPicturesBox(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(Window().DescriptionPicturesBox(), Qt::LeftButton, {}, QPoint(4, 4));
    GalleryModel& model = *Window().Model();
    ASSERT_EQ(model.Count(), 7);
    model.setData(model.index(4), Qt::Unchecked, Qt::CheckStateRole);
    model.setData(model.index(6), Qt::Unchecked, Qt::CheckStateRole);
    ASSERT_EVENTUALLY_TRUE(!Window().Previewing(), kWindowStepMs);
    ASSERT_TRUE(DownloadAndWait());

    EXPECT_EQ(FilesUnder(RunFolder()), (Files{{"1.jpg", m_served["g1.jpg"]},
                                              {"2.png", m_served["g2.png"]},
                                              {"颜色分类/红色.jpg", m_served["red.jpg"]},
                                              {"颜色分类/蓝色.png", m_served["blue.png"]},
                                              {"详情/1.jpg", m_served["d2.jpg"]}}));
    EXPECT_EQ(model.index(2).data(Qt::AccessibleTextRole).toString(), QStringLiteral("颜色分类/红色.jpg"));
    EXPECT_EQ(model.index(5).data(Qt::AccessibleTextRole).toString(), QStringLiteral("详情/1.jpg"));
    EXPECT_EQ(Window().ProgressBar()->text(), QStringLiteral("5 of 5"));
    std::map<std::string, int> fetched;
    for (const NginxLogEntry& entry : m_nginx->Log(8))
        ++fetched[entry.request];
    EXPECT_EQ(fetched.size(), 8U) << "the page and its seven pictures, the unticked ones for their previews";
    for (const auto& [request, count] : fetched)
        EXPECT_EQ(count, 1) << request;
}

}  // namespace
}  // namespace fotomanta::test
