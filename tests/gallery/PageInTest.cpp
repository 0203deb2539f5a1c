// Every way a page comes into the gallery window ends in the same grid: Enter in the page
// field, the saved-page dialog, a drop anywhere on the window, and the command line.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <fstream>

#include "DropOn.h"
#include "GalleryFixture.h"
#include "TestPictures.h"
#include "gallery/GalleryApplication.h"
#include "gallery/GalleryModel.h"
#include "gallery/PageFileDialog.h"
#include "gallery/PageInput.h"
#include "support/RunSite.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"

namespace fotomanta::test {
namespace {

// The three addresses differ in folder, name and extension, so a grid that swaps or changes a row
// fails in ExpectGrid. The tests here compare addresses only; none of them waits for a picture to
// arrive.
const std::vector<std::string> kPictures = {"http://127.0.0.1:9/a/1.jpg", "http://127.0.0.1:9/b/2.jpg",
                                            "http://127.0.0.1:9/c/3.png"};

class PageInTest : public GalleryWindowTest {
protected:
    // The common end of the window tests: the page field names the page and the grid lists
    // kPictures in order. Call it only once the page has settled. A failed ASSERT in here leaves
    // this helper, not the test that called it.
    void ExpectGrid(const QString& page) {
        EXPECT_EQ(Window().PageField()->text(), page);
        const GalleryModel& model = *Window().Model();
        // The count is asserted before the loop asks for rows 0 to 2. On a wrong count the
        // window's own message is printed with the failure.
        ASSERT_EQ(model.Count(), 3) << Window().MessageLabel()->text().toStdString();
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(model.Address(row).toStdString(), kPictures[static_cast<std::size_t>(row)]);
    }
};

TEST_F(PageInTest, EnterInThePageFieldReadsASavedPage) {
    const QString page = WritePage("item.html", SavedPageListing(kPictures));
    ASSERT_TRUE(OpenAndWait(page));
    ExpectGrid(page);
}

TEST_F(PageInTest, EnterInThePageFieldFetchesAnAddress) {
    // The script holds one reply, and the request count below must be one as well, so opening an
    // address may fetch its page only once.
    ScriptedServer server(ScriptedServer::Replies({Ok(SavedPageListing(kPictures), "text/html")}));
    const QString address = QString::fromStdString(server.Url("/item.htm?id=1"));
    ASSERT_TRUE(OpenAndWait(address));
    ExpectGrid(address);
    ASSERT_EQ(server.Requests().size(), 1U);
    // The request line is matched to its line end, so a lost query or anything added after id=1
    // fails the test.
    EXPECT_NE(server.Requests()[0].head.find("GET /item.htm?id=1 HTTP/1.1\r\n"), std::string::npos);
    EXPECT_NE(server.Requests()[0].head.find("User-Agent: fotomanta/"), std::string::npos)
        << server.Requests()[0].head;
}

TEST_F(PageInTest, TheDialogOpensTheChosenPageAndACancelledOneNothing) {
    const QString page = WritePage("saved.htm", SavedPageListing(kPictures));
    // An empty answer plays the cancelled dialog. It has to be set before the click, because the
    // click is what asks for it.
    PageFileDialog::SetNextAnswer({});
    QTest::mouseClick(Window().OpenSavedPageButton(), Qt::LeftButton);
    // Both checks come straight after the click with no wait: a cancelled dialog must not even
    // begin to read a page.
    EXPECT_EQ(Window().Model()->Count(), 0);
    EXPECT_FALSE(Window().Busy());

    PageFileDialog::SetNextAnswer({page});
    QTest::mouseClick(Window().OpenSavedPageButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForPage());
    ExpectGrid(page);
}

// What a drop carries, and where on the window it lands.
struct DropCase {
    const char* name;
    // Puts the dropped data together. Each case is handed both the file and the address and uses
    // the one it needs.
    std::function<void(QMimeData&, const QString& file, const QString& address)> fill;
    std::function<QWidget*(GalleryWindow&)> target;
    // Picks what ExpectGrid compares the page field with: the server's address when true, the
    // saved file's path when false.
    bool expectsAddress;
};

TEST_F(PageInTest, ADropAnywhereOnTheWindowOpensItsPage) {
    // Two of the four cases drop the address, and each of them fetches it, so the script needs
    // exactly two replies.
    ScriptedServer server(ScriptedServer::Replies(
        {Ok(SavedPageListing(kPictures), "text/html"), Ok(SavedPageListing(kPictures), "text/html")}));
    const QString file = WritePage("dropped.html", SavedPageListing(kPictures));
    const QString address = QString::fromStdString(server.Url("/item.htm?id=7"));
    const std::vector<DropCase> cases = {
        {"a saved page from the file manager, on the grid",
         [](QMimeData& data, const QString& path, const QString&) {
             // A file manager offers the address and its text; the address says it exactly.
             data.setUrls({QUrl::fromLocalFile(path)});
             // The text is the bare file name, not the path, so a window that took the text before
             // the address would not end with the full path in its page field.
             data.setText(QStringLiteral("dropped.html"));
         },
         [](GalleryWindow& w) { return w.Grid()->viewport(); }, false},
        {"a link from the browser, on the page field",
         [](QMimeData& data, const QString&, const QString& link) { data.setUrls({QUrl(link)}); },
         [](GalleryWindow& w) { return static_cast<QWidget*>(w.PageField()); }, true},
        {"the address bar's text, on the message",
         [](QMimeData& data, const QString&, const QString& link) {
             // The blanks and line breaks around the link must be gone from the page field, since
             // ExpectGrid compares it with the bare address.
             data.setText(QStringLiteral("  \n") + link + "\n");
         },
         [](GalleryWindow& w) { return static_cast<QWidget*>(w.MessageLabel()); }, true},
        {"a path as plain text, on the window itself",
         [](QMimeData& data, const QString& path, const QString&) { data.setText(path); },
         [](GalleryWindow& w) { return static_cast<QWidget*>(&w); }, false},
    };
    for (const DropCase& drop : cases) {
        SCOPED_TRACE(drop.name);
        // A page listed already would only be selected: each drop reads its page anew.
        RemoveAllPages();
        QMimeData data;
        drop.fill(data, file, address);
        // The wait below ends on a signal that arrives while it waits, so the page has to settle
        // after Drop has returned, not during it.
        QSignalSpy settled(&Window(), &GalleryWindow::PageSettled);
        ASSERT_TRUE(Drop(drop.target(Window()), data));
        ASSERT_TRUE(settled.wait(60'000));
        ExpectGrid(drop.expectsAddress ? address : file);
    }
    EXPECT_EQ(server.Requests().size(), 2U) << "the two drops of the address fetch it";
}

TEST_F(PageInTest, ADropWithoutAPageIsRefused) {
    // Two kinds of refusal: data that is neither an address nor text, and text that has nothing
    // left once its blanks are trimmed. Neither may start a read.
    QMimeData nothing;
    nothing.setData(QStringLiteral("application/octet-stream"), "\x01\x02");
    EXPECT_FALSE(Drop(Window().Grid()->viewport(), nothing));
    QMimeData blank;
    blank.setText(QStringLiteral(" \n\t"));
    EXPECT_FALSE(Drop(Window().PageField(), blank));
    EXPECT_FALSE(Window().Busy());
}

TEST_F(PageInTest, TheCommandLineNamesThePage) {
    const QString page = WritePage("argument.html", SavedPageListing(kPictures));
    // The list is laid out like argv, with the program's name first; that name must not be taken
    // for a page.
    const GalleryArguments arguments =
        ParseGalleryArguments({QStringLiteral("fotomanta-gallery"), QUrl::fromLocalFile(page).toString()});
    ASSERT_EQ(arguments.pages.size(), 1);
    EXPECT_EQ(arguments.pages.front(), page) << "the desktop's %u gives a file:// address";
    Window().OpenPages(arguments.pages);
    ASSERT_TRUE(WaitForPage());
    ExpectGrid(page);

    EXPECT_TRUE(ParseGalleryArguments({QStringLiteral("fotomanta-gallery")}).pages.isEmpty());
    // The value after --cacert belongs to the option: /tmp/ca.pem has to land in extraAuthority,
    // leaving the shop's address as the only page.
    const GalleryArguments withAuthority = ParseGalleryArguments(
        {QStringLiteral("fotomanta-gallery"), QStringLiteral("--cacert"), QStringLiteral("/tmp/ca.pem"),
         QStringLiteral("https://shop.example/item?id=2")});
    EXPECT_EQ(withAuthority.extraAuthority, QStringLiteral("/tmp/ca.pem"));
    EXPECT_EQ(withAuthority.pages, QStringList{QStringLiteral("https://shop.example/item?id=2")});
    EXPECT_FALSE(withAuthority.startedByHost);
    EXPECT_TRUE(
        ParseGalleryArguments({QStringLiteral("fotomanta-gallery"), QStringLiteral("--started-by-host")})
            .startedByHost);
}

TEST(PageInputTest, UserTextBecomesAPathOrAnAddress) {
    const TempDir folder;
    std::ofstream(folder.Path() / "here.html") << "<html></html>";
    const std::string here = folder.Path().string();
    // Each case gives the typed text, whether a bare name is to be taken for a file, and the page
    // expected; an empty page means that the text names none.
    const struct {
        std::string text;
        bool assumeFile;
        std::string page;
    } cases[] = {
        {"  https://item.taobao.com/item.htm?id=1 ", false, "https://item.taobao.com/item.htm?id=1"},
        {"file:///home/a/%E5%95%86%E5%93%81.html", false, "/home/a/商品.html"},
        {"/home/a/item.html", false, "/home/a/item.html"},
        {"here.html", false, here + "/here.html"},
        {"item.taobao.com/item.htm?id=1", false, "http://item.taobao.com/item.htm?id=1"},
        {"saved/item.html", true, here + "/saved/item.html"},
        {" \t", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PageFromUserText(QString::fromStdString(c.text), QString::fromStdString(here), c.assumeFile)
                      .toStdString(),
                  c.page);
    }
}

TEST(PageInputTest, ADropsAddressesComeBeforeItsText) {
    QMimeData both;
    both.setUrls({QUrl(QStringLiteral("https://detail.tmall.com/item.htm?id=3"))});
    both.setText(QStringLiteral("/somewhere/else.html"));
    EXPECT_EQ(PageFromMimeData(both), QStringLiteral("https://detail.tmall.com/item.htm?id=3"));
    QMimeData text;
    text.setText(QStringLiteral("\n  detail.tmall.com/item.htm?id=4\nsecond line"));
    EXPECT_EQ(PageFromMimeData(text), QStringLiteral("http://detail.tmall.com/item.htm?id=4"));
    // Data without a page gives nullopt, so a caller can tell it from a page.
    EXPECT_EQ(PageFromMimeData(QMimeData()), std::nullopt);
}

}  // namespace
}  // namespace fotomanta::test
