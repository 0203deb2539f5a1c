// The list of pages: several pages dropped, pasted, chosen or given at once each become a row;
// Download saves every item of the list in one run folder with a folder per item, as the command
// line does; a failed page keeps its row and the others go on; Cancel stops the whole list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>

#include "DropOn.h"
#include "GalleryNginxTest.h"
#include "TestPictures.h"
#include "gallery/GalleryModel.h"
#include "gallery/PageFileDialog.h"
#include "gallery/PageListView.h"
#include "support/FolderFiles.h"
#include "support/LoopbackNginx.h"
#include "support/RunSite.h"
#include "support/ScriptedServer.h"

namespace fotomanta::test {
namespace {

namespace fs = std::filesystem;

// Sends the head and half the body of `bytes`, then nothing until the client goes or the test ends.
void SendHalf(ScriptedConnection& c, const std::string& bytes, std::atomic<bool>& halfSent) {
    c.Send("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(bytes.size()) +
           "\r\n\r\n" + bytes.substr(0, bytes.size() / 2));
    halfSent = true;
    c.ReadRequest();
}

// A saved page of item `id` titled `title` whose gallery is `pictures`.
std::string SavedItem(const std::string& id, const std::string& title,
                      const std::vector<std::string>& pictures) {
    std::string page = SavedPageListing(pictures);
    page.replace(page.find("itemId : '1'"), 12, "itemId : '" + id + "'");
    page.replace(page.find("<title>item</title>"), 19, "<title>" + title + "</title>");
    return page;
}

std::string SignInPage() {
    std::ifstream file(FOTOMANTA_SOURCE_DIR "/tests/fixtures/sign-in/taobao-sign-in.html", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// What the row of `job` says: its title and its state.
QString RowText(GalleryWindow& gallery, quint64 job) {
    QListWidget* list = gallery.Pages()->List();
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (item->data(Qt::UserRole).toULongLong() == job)
            return item->data(Qt::AccessibleTextRole).toString() + QStringLiteral(" | ") +
                   item->data(Qt::AccessibleDescriptionRole).toString();
    }
    return {};
}

// The jobs of the rows, in the list's order.
std::vector<quint64> Rows(GalleryWindow& gallery) {
    std::vector<quint64> jobs;
    QListWidget* list = gallery.Pages()->List();
    for (int row = 0; row < list->count(); ++row)
        jobs.push_back(list->item(row)->data(Qt::UserRole).toULongLong());
    return jobs;
}

// Every file inside `folder` and its folders, by its path inside it ("101 kettle/1.jpg").
Files TreeIn(const fs::path& folder) {
    Files files;
    if (!fs::exists(folder))
        return files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
    }
    return files;
}

// Waits for `count` pages to settle.
::testing::AssertionResult Settled(QSignalSpy& spy, int count) {
    for (int i = 0; i < 600 && spy.count() < count; ++i)
        spy.wait(100);
    if (spy.count() < count)
        return ::testing::AssertionFailure() << spy.count() << " of " << count << " pages settled";
    return ::testing::AssertionSuccess();
}

class PageListTest : public GalleryNginxTest {
protected:
    void SetUp() override {
        GalleryNginxTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fs::create_directories(m_nginx->Root() / "p");
        for (int i = 1; i <= 5; ++i) {
            m_pictures.push_back(
                PictureBytes(i % 2 == 0 ? "PNG" : "JPEG", 100 * i, 80, Qt::GlobalColor(Qt::red + i)));
            std::ofstream(m_nginx->Root() / "p" / (std::to_string(i) + ".jpg"), std::ios::binary)
                << m_pictures.back();
        }
        m_kettle = WritePage("kettle.html", SavedItem("101", "kettle", {Picture(1), Picture(2), Picture(3)}));
        m_lamp = WritePage("lamp.html", SavedItem("202", "lamp", {Picture(4), Picture(5)}));
        m_signIn = WritePage("sign-in.html", SignInPage());
    }

    std::string Picture(int number) const {
        return m_nginx->HttpsUrl("/p/" + std::to_string(number) + ".jpg");
    }

    // Drops the three saved pages onto the grid, as a file manager does, and waits for them.
    void DropThree() {
        QMimeData data;
        data.setUrls(
            {QUrl::fromLocalFile(m_kettle), QUrl::fromLocalFile(m_signIn), QUrl::fromLocalFile(m_lamp)});
        data.setText(QStringLiteral("kettle.html sign-in.html lamp.html"));
        QSignalSpy settled(&Window(), &GalleryWindow::PageSettled);
        ASSERT_TRUE(Drop(Window().Grid()->viewport(), data));
        ASSERT_TRUE(Settled(settled, 3));
    }

    std::vector<std::string> m_pictures;
    QString m_kettle, m_lamp, m_signIn;
};

TEST_F(PageListTest, ADropOfThreeFilesOneASignInPageGivesThreeRowsAndOneRunFolderWithAFolderPerItem) {
    DropThree();
    GalleryWindow& gallery = Window();
    EXPECT_TRUE(gallery.Pages()->isVisible());
    EXPECT_EQ(gallery.Pages()->List()->accessibleName(), QStringLiteral("Pages"));
    const std::vector<quint64> rows = Rows(gallery);
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(RowText(gallery, rows[0]), QStringLiteral("kettle | 3 pictures"));
    EXPECT_EQ(
        RowText(gallery, rows[1]),
        QStringLiteral("%1 | failed: This is the shop's sign-in page, not an item page.").arg(m_signIn));
    EXPECT_EQ(RowText(gallery, rows[2]), QStringLiteral("lamp | 2 pictures"));

    // A click on a row's title selects it and shows its item's grid.
    QListWidget* list = gallery.Pages()->List();
    QWidget* first = list->itemWidget(list->item(0));
    ASSERT_NE(first, nullptr);
    QWidget* title = first->childAt(first->rect().topLeft() + QPoint(8, 8));
    QTest::mouseClick(title != nullptr ? title : first, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(gallery.Pages()->Selected(), rows[0]);
    gallery.Pages()->Select(rows[0]);
    EXPECT_EQ(gallery.Model(), gallery.ModelOf(rows[0]));
    EXPECT_EQ(gallery.Model()->Count(), 3);
    gallery.Pages()->Select(rows[2]);
    EXPECT_EQ(gallery.Model()->Count(), 2);
    // The previews of both items come before Download (a preview is decoded just after its
    // fetch), and nothing is written.
    ASSERT_EVENTUALLY_TRUE(!gallery.Previewing(), 60'000);
    for (const quint64 job : {rows[0], rows[2]}) {
        for (int row = 0; row < gallery.ModelOf(job)->Count(); ++row)
            ASSERT_EVENTUALLY_EQ(gallery.ModelOf(job)->Tile(row).state, GalleryTile::State::Fetched,
                                 kWindowStepMs)
                << "row " << row;
    }
    EXPECT_TRUE(FilesIn(saveFolder.Path()).empty());
    EXPECT_EQ(gallery.ProgressBar()->text(), QStringLiteral("0 of 5"))
        << "the bar counts over the whole list";

    ASSERT_TRUE(DownloadAndWait());
    EXPECT_EQ(TreeIn(RunFolder()), (Files{{"101 kettle/1.jpg", m_pictures[0]},
                                          {"101 kettle/2.png", m_pictures[1]},
                                          {"101 kettle/3.jpg", m_pictures[2]},
                                          {"202 lamp/1.png", m_pictures[3]},
                                          {"202 lamp/2.jpg", m_pictures[4]}}));
    EXPECT_EQ(gallery.ProgressBar()->text(), QStringLiteral("5 of 5"));
    EXPECT_EQ(RowText(gallery, rows[0]), QStringLiteral("kettle | saved: 3 pictures"));
    EXPECT_EQ(RowText(gallery, rows[2]), QStringLiteral("lamp | saved: 2 pictures"));
    EXPECT_TRUE(RowText(gallery, rows[1]).contains(QStringLiteral("sign-in page"))) << "the failed row stays";
    // One fetch per picture, counted at the server.
    std::map<std::string, int> fetched;
    for (const NginxLogEntry& entry : m_nginx->Log(5))
        ++fetched[entry.request];
    EXPECT_EQ(fetched.size(), 5U);
    for (const auto& [request, count] : fetched)
        EXPECT_EQ(count, 1) << request;
}

TEST_F(PageListTest, TheSameItemTwiceIsOneRow) {
    const QString again = WritePage("kettle-again.html", SavedItem("101", "kettle", {Picture(1)}));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(m_kettle), QUrl::fromLocalFile(m_kettle), QUrl::fromLocalFile(again)});
    QSignalSpy settled(&Window(), &GalleryWindow::PageSettled);
    ASSERT_TRUE(Drop(Window().Grid()->viewport(), data));
    ASSERT_TRUE(Settled(settled, 2));
    ASSERT_EQ(Rows(Window()).size(), 1U);
    EXPECT_EQ(RowText(Window(), Rows(Window())[0]), QStringLiteral("kettle | 3 pictures"));
    EXPECT_EQ(Window().MessageLabel()->text(), QStringLiteral("That item is in the list already: kettle."));
    // Given again among others, a listed page is only selected; alone (Enter), it is read again.
    Window().OpenPages({m_kettle});
    EXPECT_EQ(Rows(Window()).size(), 1U);
    const quint64 before = Rows(Window())[0];
    ASSERT_TRUE(OpenAndWait(m_kettle));
    ASSERT_EQ(Rows(Window()).size(), 1U);
    EXPECT_NE(Rows(Window())[0], before);
    EXPECT_EQ(RowText(Window(), Rows(Window())[0]), QStringLiteral("kettle | 3 pictures"));
}

TEST_F(PageListTest, PastedLinesTheDialogsFilesAndTheArgumentsEachBecomeRows) {
    QGuiApplication::clipboard()->setText(m_kettle + QStringLiteral("\n\n") + m_lamp + QStringLiteral("\n"));
    QSignalSpy settled(&Window(), &GalleryWindow::PageSettled);
    Window().PageField()->setFocus();
    QTest::keySequence(Window().PageField(), QKeySequence::Paste);
    ASSERT_TRUE(Settled(settled, 2));
    EXPECT_EQ(Rows(Window()).size(), 2U);

    RemoveAllPages();
    EXPECT_EQ(Rows(Window()).size(), 0U);
    EXPECT_EQ(Window().Model()->Count(), 0) << "no page, no tiles";
    PageFileDialog::SetNextAnswer({m_lamp, m_signIn});
    settled.clear();
    QTest::mouseClick(Window().OpenSavedPageButton(), Qt::LeftButton);
    ASSERT_TRUE(Settled(settled, 2));
    ASSERT_EQ(Rows(Window()).size(), 2U);
    EXPECT_EQ(RowText(Window(), Rows(Window())[0]), QStringLiteral("lamp | 2 pictures"));

    // The remove button of a row takes it off the list.
    QListWidget* list = Window().Pages()->List();
    auto* remove = list->itemWidget(list->item(1))->findChild<QAbstractButton*>();
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->accessibleName(), QStringLiteral("Remove"));
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(Rows(Window()).size(), 1U);
}

// True when every tile of `model` shows its picture's preview.
bool EveryPreviewShown(const GalleryModel* model) {
    if (model == nullptr || model->rowCount() == 0)
        return false;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->Tile(row).preview.isNull())
            return false;
    }
    return true;
}

// How often nginx was asked for each address, once at least `atLeast` requests are logged.
std::map<std::string, int> Fetches(const LoopbackNginx& nginx, std::size_t atLeast) {
    std::map<std::string, int> fetched;
    for (const NginxLogEntry& entry : nginx.Log(atLeast))
        ++fetched[entry.request];
    return fetched;
}

// A tile whose picture the store holds already gets its preview all the same, before Download
// and after it.
class StoredPictureTest : public PageListTest {
protected:
    // Waits for the previews of the page read as `job`, then downloads and looks again.
    void ExpectPreviewsBeforeAndAfterDownload(quint64 job) {
        ASSERT_EVENTUALLY_TRUE(!Window().Previewing(), 60'000);
        ASSERT_EVENTUALLY_TRUE(EveryPreviewShown(Window().ModelOf(job)), 60'000);
        Window().Pages()->Select(job);
        ASSERT_TRUE(DownloadAndWait());
        const GalleryModel* model = Window().ModelOf(job);
        for (int row = 0; row < model->rowCount(); ++row)
            EXPECT_EQ(model->Tile(row).state, GalleryTile::State::Saved) << row;
        EXPECT_TRUE(EveryPreviewShown(model));
    }
};

TEST_F(StoredPictureTest, APageReadAgainWithEnterShowsEveryPreviewWithoutAFetch) {
    ASSERT_TRUE(OpenAndWait(m_kettle));
    ASSERT_EVENTUALLY_TRUE(!Window().Previewing(), 60'000);
    ASSERT_TRUE(OpenAndWait(m_kettle));
    ASSERT_EQ(Rows(Window()).size(), 1U);
    ExpectPreviewsBeforeAndAfterDownload(Rows(Window())[0]);
    for (const auto& [request, count] : Fetches(*m_nginx, 3))
        EXPECT_EQ(count, 1) << request << ": the store's bytes serve the page read again";
}

TEST_F(StoredPictureTest, APageRemovedAndGivenAgainShowsEveryPreview) {
    QSignalSpy settled(&Window(), &GalleryWindow::PageSettled);
    Window().OpenPages({m_kettle, m_lamp});
    ASSERT_TRUE(Settled(settled, 2));
    ASSERT_EVENTUALLY_TRUE(!Window().Previewing(), 60'000);
    Window().RemovePage(Rows(Window())[0]);
    settled.clear();
    Window().OpenPages({m_kettle});
    ASSERT_TRUE(Settled(settled, 1));
    ASSERT_EQ(Rows(Window()).size(), 2U);
    ExpectPreviewsBeforeAndAfterDownload(Rows(Window())[1]);
}

TEST_F(StoredPictureTest, APictureSharedByTwoItemsShowsInBothAndIsFetchedOnce) {
    // The cup shares the kettle's third picture, as a shop's size chart is shared.
    const QString cup = WritePage("cup.html", SavedItem("303", "cup", {Picture(4), Picture(3)}));
    QSignalSpy settled(&Window(), &GalleryWindow::PageSettled);
    Window().OpenPages({m_kettle, cup});
    ASSERT_TRUE(Settled(settled, 2));
    const std::vector<quint64> rows = Rows(Window());
    ASSERT_EQ(rows.size(), 2U);
    ASSERT_EVENTUALLY_TRUE(EveryPreviewShown(Window().ModelOf(rows[0])), 60'000);
    ExpectPreviewsBeforeAndAfterDownload(rows[1]);
    EXPECT_EQ(TreeIn(RunFolder()), (Files{{"101 kettle/1.jpg", m_pictures[0]},
                                          {"101 kettle/2.png", m_pictures[1]},
                                          {"101 kettle/3.jpg", m_pictures[2]},
                                          {"303 cup/1.png", m_pictures[3]},
                                          {"303 cup/2.jpg", m_pictures[2]}}));
    EXPECT_EQ(Fetches(*m_nginx, 4)["GET /p/3.jpg HTTP/1.1"], 1);
}

TEST_F(StoredPictureTest, RemovingAPageGivesBackTheStoresRoomButNotOfAPictureAnotherPageShows) {
    const QString cup = WritePage("cup.html", SavedItem("303", "cup", {Picture(4), Picture(3)}));
    QSignalSpy settled(&Window(), &GalleryWindow::PageSettled);
    Window().OpenPages({m_kettle, cup});
    ASSERT_TRUE(Settled(settled, 2));
    ASSERT_EVENTUALLY_TRUE(!Window().Previewing(), 60'000);
    const std::vector<quint64> rows = Rows(Window());
    ASSERT_EQ(rows.size(), 2U);
    const auto size = [this](int number) { return m_pictures[static_cast<std::size_t>(number - 1)].size(); };
    EXPECT_EQ(Window().StoreUse().memoryBytes, size(1) + size(2) + size(3) + size(4));
    Window().RemovePage(rows[0]);
    EXPECT_EQ(Window().StoreUse().memoryBytes, size(3) + size(4))
        << "the cup's pictures stay, the shared one too";
    // The page read again is read before the pictures it still shows would be let go.
    ASSERT_TRUE(OpenAndWait(cup));
    ASSERT_EVENTUALLY_TRUE(!Window().Previewing(), 60'000);
    EXPECT_EQ(Window().StoreUse().memoryBytes, size(3) + size(4));
    const std::map<std::string, int> fetched = Fetches(*m_nginx, 4);
    EXPECT_EQ(fetched.size(), 4U);
    for (const auto& [request, count] : fetched)
        EXPECT_EQ(count, 1) << request << " fetched twice";
    RemoveAllPages();
    EXPECT_EQ(Window().StoreUse().memoryBytes, 0U);
}

TEST_F(PageListTest, AfterADropTheFirstPageGivenWithPicturesIsShown) {
    const struct {
        const char* what;
        std::vector<QString> dropped;
        QString shown;
    } cases[] = {
        {"a sign-in page last", {m_kettle, m_lamp, m_signIn}, m_kettle},
        {"a sign-in page first", {m_signIn, m_lamp, m_kettle}, m_lamp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAllPages();
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& page : c.dropped)
            urls.push_back(QUrl::fromLocalFile(page));
        data.setUrls(urls);
        QSignalSpy settled(&Window(), &GalleryWindow::PageSettled);
        ASSERT_TRUE(Drop(Window().Grid()->viewport(), data));
        ASSERT_TRUE(Settled(settled, 3));
        const quint64 shown = Window().Pages()->Selected();
        ASSERT_NE(Window().ModelOf(shown), nullptr);
        EXPECT_EQ(Window().Model(), Window().ModelOf(shown));
        EXPECT_EQ(Window().PageField()->text(), c.shown);
        EXPECT_GT(Window().Model()->Count(), 0) << "not an empty grid";
    }
}

// Two items whose pictures come from a scripted shop: the second item's picture stalls halfway.
class StallingListTest : public GalleryWindowTest {
protected:
    void SetUp() override {
        GalleryWindowTest::SetUp();
        options.previews = false;
    }
    std::string m_first = PictureBytes("JPEG", 200, 100, Qt::cyan);
    std::string m_second = PictureBytes("JPEG", 1200, 900, Qt::darkRed);
    std::atomic<bool> m_halfSent{false};
    RunSite m_site;
};

TEST_F(StallingListTest, CancelStopsTheWholeListAndLeavesNoCutFile) {
    m_site.Perform({[this](ScriptedConnection& c) { c.Send(Ok(m_first).bytes); },
                    [this](ScriptedConnection& c) { SendHalf(c, m_second, m_halfSent); }});
    const QString kettle = WritePage("kettle.html", SavedItem("101", "kettle", {m_site.Picture("/1.jpg")}));
    const QString lamp = WritePage("lamp.html", SavedItem("202", "lamp", {m_site.Picture("/2.jpg")}));
    const QString cup = WritePage("cup.html", SavedItem("303", "cup", {m_site.Picture("/3.jpg")}));
    QSignalSpy settled(&Window(), &GalleryWindow::PageSettled);
    Window().OpenPages({kettle, lamp, cup});
    ASSERT_TRUE(Settled(settled, 3));
    QTest::mouseClick(Window().DownloadButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY_TRUE(m_halfSent.load(), 60'000);
    EXPECT_TRUE(Window().Busy());
    QSignalSpy ended(&Window(), &GalleryWindow::RunSettled);
    QTest::mouseClick(Window().CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(ended.wait(60'000));
    EXPECT_EQ(TreeIn(RunFolder()), (Files{{"101 kettle/1.jpg", m_first}})) << "no cut file of the lamp";
    EXPECT_FALSE(fs::exists(RunFolder() / "303 cup")) << "the list stopped before the third item";
    EXPECT_EQ(Window().MessageLabel()->text(), QStringLiteral("Stopped. Pictures saved: 1 of 3, in %1.")
                                                   .arg(QString::fromStdString(RunFolder().string())));
    const std::vector<quint64> rows = Rows(Window());
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(RowText(Window(), rows[0]), QStringLiteral("kettle | saved: 1 pictures"));
    EXPECT_EQ(RowText(Window(), rows[1]), QStringLiteral("lamp | 1 pictures"));
    EXPECT_EQ(RowText(Window(), rows[2]), QStringLiteral("cup | 1 pictures"));
    EXPECT_EQ(Window().ModelOf(rows[1])->Tile(0).state, GalleryTile::State::Stopped);
    EXPECT_EQ(m_site.Requests().size(), 2U) << "nothing of the cup was fetched";
    EXPECT_FALSE(Window().CancelButton()->isEnabled());
    EXPECT_TRUE(Window().DownloadButton()->isEnabled());
}

}  // namespace
}  // namespace fotomanta::test
