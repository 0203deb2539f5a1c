// The grid for the real shop pages as saved from the browser: one tile per picture of the
// gallery, each once, in the gallery's order, numbered, ticked, named for screen readers; ticks
// are the user's until a download begins. The pictures are on the shop's servers, so none is
// fetched for its preview here.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "GalleryFixture.h"
#include "gallery/GalleryModel.h"
#include "run/GalleryRun.h"
#include "run/ItemRun.h"
#include "ui/QtText.h"
#include "web/HttpClient.h"

namespace fotomanta::test {
namespace {

// FOTOMANTA_FIXTURES_DIR has to be a string literal given by the build, since it is joined to the
// rest of the path at compile time.
QString RealPage(const char* name) {
    return QStringLiteral(FOTOMANTA_FIXTURES_DIR "/real-pages/") + QString::fromUtf8(name);
}

// The whole item as the command line reads it, without its description's answer.
ItemPage ItemOn(const QString& page) {
    // This reads the page a second time, apart from the window, so that tests can compare the
    // tiles with the parsed item instead of a typed list of addresses.
    HttpClient http;
    return LoadItem(http, ParseGalleryPage(ToU16String(page)), ItemParts{true, false}).page;
}

class GridTest : public GalleryWindowTest {
protected:
    void SetUp() override {
        GalleryWindowTest::SetUp();
        // Setting this after the base SetUp is still in time, because the window is only built
        // when a test first asks for it.
        options.previews = false;
    }
};

TEST_F(GridTest, EachRealItemPageShowsItsFivePicturesInOrder) {
    for (const char* name :
         {"taobao-2017-amz-goggles.html", "taobao-2020-keyboard-case.html", "tmall-2017-nike-kobe.html",
          "tmall-2020-iphone11-utf8.html", "tmall-2020-iphone11-gbk.html"}) {
        SCOPED_TRACE(name);
        // The two iPhone pages are one item, which the list would show once: one page at a time.
        RemoveAllPages();
        const QString page = RealPage(name);
        ASSERT_TRUE(OpenAndWait(page));
        const GalleryModel& model = *Window().Model();
        const ItemPage found = ItemOn(page);
        // Both counts are asserted before the loop: it runs over the model's rows but also indexes
        // found.gallery, so a shorter gallery would be read past its end.
        ASSERT_EQ(found.gallery.size(), 5U);
        ASSERT_EQ(model.Count(), 5) << Window().MessageLabel()->text().toStdString();
        for (int row = 0; row < model.Count(); ++row) {
            SCOPED_TRACE(row);
            const QModelIndex index = model.index(row);
            const QString address = ToQString(found.gallery[static_cast<std::size_t>(row)]);
            EXPECT_EQ(model.Address(row), address);
            EXPECT_TRUE(address.startsWith(QStringLiteral("https://")))
                << "a saved page's pictures come over https";
            // Row 0 shows "1" and nothing more, because with previews off no picture's size is
            // known.
            EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QString::number(row + 1))
                << "no host; the size follows once the picture is fetched";
            EXPECT_EQ(index.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
            EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(),
                      QStringLiteral("Picture %1").arg(row + 1));
            EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole).toString(),
                      QStringLiteral("Ticked; saved by Download"));
            EXPECT_TRUE(model.flags(index).testFlag(Qt::ItemIsUserCheckable));
        }
        EXPECT_TRUE(Window().DownloadButton()->isEnabled());
        // Just the first 17 characters, the length of "Pictures found: 5", are compared, so the
        // rest of the message may differ from page to page.
        EXPECT_EQ(Window().MessageLabel()->text().left(17), QStringLiteral("Pictures found: 5"));
    }
}

TEST_F(GridTest, TheTilesSitOnAFixedGridOfUniformSize) {
    ASSERT_TRUE(OpenAndWait(RealPage("tmall-2017-nike-kobe.html")));
    QListView& grid = *Window().Grid();
    EXPECT_EQ(grid.viewMode(), QListView::IconMode);
    EXPECT_TRUE(grid.uniformItemSizes());
    EXPECT_FALSE(grid.gridSize().isEmpty());
    // A cell smaller than the icon would let neighbouring pictures overlap.
    EXPECT_GE(grid.gridSize().width(), grid.iconSize().width());
    EXPECT_GE(grid.gridSize().height(), grid.iconSize().height());
    const QRect first = grid.visualRect(grid.model()->index(0, 0));
    const QRect second = grid.visualRect(grid.model()->index(1, 0));
    EXPECT_EQ(first.size(), second.size());
    // A difference of exactly one cell width also shows that the second tile stands beside the
    // first: had it wrapped to a new line, both would have the same left edge.
    EXPECT_EQ(second.left() - first.left(), grid.gridSize().width());
}

TEST_F(GridTest, SpaceUnticksAndTicksAgainUntilADownloadBegins) {
    ASSERT_TRUE(OpenAndWait(RealPage("taobao-2017-amz-goggles.html")));
    GalleryModel& model = *Window().Model();
    QListView& grid = *Window().Grid();
    grid.setFocus();
    // Space acts on the view's current index, so only row 1 changes and the ticked rows become 0,
    // 2, 3 and 4. The index is taken from the model the view itself shows, as a view accepts no
    // other.
    grid.setCurrentIndex(grid.model()->index(1, 0));
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(model.index(1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_EQ(model.index(1).data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Not ticked; not saved"));
    EXPECT_EQ(model.TickedRows(), (std::vector<int>{0, 2, 3, 4}));
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(model.TickedRows(), (std::vector<int>{0, 1, 2, 3, 4}));

    // No tick left: nothing to download.
    for (int row = 0; row < model.Count(); ++row)
        model.setData(model.index(row), Qt::Unchecked, Qt::CheckStateRole);
    // No event loop runs between the last untick and this check, so the button has to follow the
    // model's change at once and not through a queued update.
    EXPECT_FALSE(Window().DownloadButton()->isEnabled());

    model.setData(model.index(0), Qt::Checked, Qt::CheckStateRole);
    // The run is begun on the model alone, so nothing is downloaded. Row 2 is outside the run and
    // unticked at this point, which shows that the lock covers tiles the run doesn't touch and
    // that the refused setData would have been a real change.
    model.BeginRun({0});
    EXPECT_FALSE(model.flags(model.index(2)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(model.setData(model.index(2), Qt::Checked, Qt::CheckStateRole));
    model.EndRun();
    EXPECT_TRUE(model.setData(model.index(2), Qt::Checked, Qt::CheckStateRole));
}

TEST_F(GridTest, ScreenReadersFindTheTilesAsAListNamedPictures) {
    ASSERT_TRUE(OpenAndWait(RealPage("taobao-2020-keyboard-case.html")));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Window().Grid());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Pictures"));
    ASSERT_EQ(list->childCount(), 5);
    // Children count from 0 as rows do, while the names count from 1, so child 2 is "Picture 3".
    QAccessibleInterface* third = list->child(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->text(QAccessible::Name), QStringLiteral("Picture 3"));
    EXPECT_EQ(third->text(QAccessible::Description), QStringLiteral("Ticked; saved by Download"));
    EXPECT_TRUE(third->state().checkable);
    EXPECT_TRUE(third->state().checked);
}

TEST_F(GridTest, TheOptionPicturesBoxAddsTheItemsOptionsAfterTheGallery) {
    const QString page = RealPage("tmall-2017-nike-kobe.html");
    ASSERT_TRUE(OpenAndWait(page));
    const ItemPage item = ItemOn(page);
    // With no options on the page the checks below would hold without showing anything, so the
    // fixture must have some.
    ASSERT_FALSE(item.options.empty());
    GalleryModel& model = *Window().Model();
    ASSERT_EQ(model.Count(), 5);
    EXPECT_TRUE(Window().MessageLabel()->text().contains(QStringLiteral("\"Option pictures\"")));
    // The click goes near the left edge, onto the box itself. The default is the widget's centre,
    // which a check box ignores when it is stretched wider than its label and the centre falls
    // outside its clickable part.
    QTest::mouseClick(Window().OptionPicturesBox(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(Window().OptionPicturesBox()->isChecked());
    // The gallery keeps rows 0 to 4 and option i takes row 5 + i, so the first option is at row 5.
    ASSERT_EQ(model.Count(), static_cast<int>(5 + item.options.size()));
    for (std::size_t i = 0; i < item.options.size(); ++i)
        EXPECT_EQ(model.Address(static_cast<int>(5 + i)), ToQString(item.options[i].address));
    EXPECT_EQ(model.TickedRows().size(), 5 + item.options.size());
    QTest::mouseClick(Window().OptionPicturesBox(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(model.Count(), 5);
}

TEST_F(GridTest, OptionPicturesFollowTheGalleryWhenTicked) {
    // A model on its own, without a window or a fetcher, is enough here: the addresses are made up
    // and are only stored and counted.
    GalleryModel model(QSize(128, 128), nullptr);
    model.SetPictures({QStringLiteral("https://a.example/1.jpg"), QStringLiteral("https://a.example/2.jpg")},
                      {QStringLiteral("https://b.example/red.jpg")});
    // Options are hidden at first, so Count() leaves out the one that OptionCount() already
    // reports.
    EXPECT_EQ(model.Count(), 2);
    EXPECT_EQ(model.OptionCount(), 1);
    model.SetShowOptions(true);
    ASSERT_EQ(model.Count(), 3);
    EXPECT_EQ(model.index(2).data(Qt::DisplayRole).toString(), QStringLiteral("3"));
    // The image is null, yet the size passed beside it still reaches the label, so the text
    // depends on the given size and not on the preview's pixels.
    model.SetPreview(2, QImage(), QSize(800, 600));
    EXPECT_EQ(model.index(2).data(Qt::DisplayRole).toString(), QStringLiteral("3 · 800×600"));
    EXPECT_EQ(model.Tile(2).planned.part, PicturePart::Option);
    model.setData(model.index(0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(model.TickedRows(), (std::vector<int>{1, 2}));
    // Row 0 was unticked above and row 2 is now hidden, which leaves row 1 alone. Showing the
    // options again brings back row 2 with its tick, while row 0 stays unticked.
    model.SetShowOptions(false);
    EXPECT_EQ(model.TickedRows(), (std::vector<int>{1})) << "hidden options are not downloaded";
    model.SetShowOptions(true);
    EXPECT_EQ(model.TickedRows(), (std::vector<int>{1, 2})) << "ticks survive hiding";
}

// Previews are fetched beside a download: a late report of a preview's fetch, or of the previews'
// end, leaves what the run made of a tile, and still shows on a tile outside the run.
TEST(GalleryModelTest, ThePreviewsLateReportsLeaveTheRunsStateOfATile) {
    using State = GalleryTile::State;
    GalleryModel model(QSize(128, 128), nullptr);
    model.SetPictures({QStringLiteral("https://a.test/1.jpg"), QStringLiteral("https://a.test/2.jpg"),
                       QStringLiteral("https://a.test/3.jpg")},
                      {});
    // Rows 0 and 1 belong to the run and row 2 does not. SetFetching and SetFailed report for the
    // run, SetPreviewFetching and SetNotFetched for the previews, and each preview report is sent
    // to all three rows to show where it takes effect.
    model.BeginRun({0, 1});
    model.SetFetching(0);
    model.SetFailed(0, QStringLiteral("Failed"), QStringLiteral("not an MP4 video"));
    model.SetFetching(1);
    for (int row = 0; row < 3; ++row)
        model.SetPreviewFetching(row);
    EXPECT_EQ(model.Tile(0).state, State::Failed);
    // Rows 1 and 2 are both Fetching here, but row 1 through the run and row 2 through its
    // preview. SetNotFetched below tells them apart: it returns only row 2 to Found.
    EXPECT_EQ(model.Tile(1).state, State::Fetching);
    EXPECT_EQ(model.Tile(2).state, State::Fetching);
    for (int row = 0; row < 3; ++row)
        model.SetNotFetched(row);
    EXPECT_EQ(model.Tile(0).state, State::Failed);
    EXPECT_EQ(model.Tile(1).state, State::Fetching) << "the run is still fetching it";
    EXPECT_EQ(model.Tile(2).state, State::Found);
    // Ending the run settles what was left open: row 1, still being fetched, becomes Stopped,
    // while row 0 keeps the failure it already had.
    model.EndRun();
    EXPECT_EQ(model.Tile(0).state, State::Failed);
    EXPECT_EQ(model.Tile(1).state, State::Stopped);
}

}  // namespace
}  // namespace fotomanta::test
