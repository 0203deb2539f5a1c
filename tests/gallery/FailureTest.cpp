// A page that cannot be had is said in the window in plain words, with the run's own message
// under "Details": certificates refused, no gallery, a missing page, a file that is no page.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <memory>

#include "GalleryFixture.h"
#include "TestPictures.h"
#include "gallery/GalleryModel.h"
#include "gallery/PlainWords.h"
#include "support/LoopbackNginx.h"
#include "support/RunSite.h"
#include "support/ScriptedServer.h"
#include "support/TestAuthority.h"

namespace fotomanta::test {
namespace {

namespace fs = std::filesystem;
using Certificate = TestAuthority::Certificate;

class FailureTest : public GalleryWindowTest {
protected:
    void ExpectFailure(const QString& words, const QString& detailsPart) {
        GalleryWindow& gallery = Window();
        EXPECT_EQ(gallery.MessageLabel()->text(), words);
        ASSERT_TRUE(gallery.DetailsButton()->isVisible()) << "the technical text is offered";
        EXPECT_FALSE(gallery.DetailsText()->isVisible()) << "but not shown until asked for";
        QTest::mouseClick(gallery.DetailsButton(), Qt::LeftButton);
        EXPECT_TRUE(gallery.DetailsText()->isVisible());
        EXPECT_TRUE(gallery.DetailsText()->toPlainText().contains(detailsPart))
            << gallery.DetailsText()->toPlainText().toStdString();
        QTest::mouseClick(gallery.DetailsButton(), Qt::LeftButton);
        EXPECT_EQ(gallery.Model()->Count(), 0);
        EXPECT_FALSE(gallery.DownloadButton()->isEnabled());
        EXPECT_FALSE(gallery.Busy());
    }
};

TEST_F(FailureTest, ACertificateThatIsRefusedIsSaidInWords) {
    if (!fs::exists(LoopbackNginx::kProgram))
        GTEST_SKIP() << LoopbackNginx::kProgram << " is not installed";
    const TestAuthority authority;
    options.extraAuthorityFile = authority.AuthorityFile().string();
    const struct {
        Certificate certificate;
        const char* words;
    } cases[] = {
        {Certificate::SelfSigned,
         "The secure connection to 127.0.0.1 was refused: its certificate is not trusted."},
        {Certificate::Expired,
         "The secure connection to 127.0.0.1 was refused: its certificate has expired."},
        {Certificate::OtherHost,
         "The secure connection to 127.0.0.1 was refused: its certificate belongs to another site."},
    };
    NginxSetup setup;
    for (const auto& c : cases) {
        const auto identity = authority.Server(c.certificate);
        setup.tls.push_back({identity.certificate, identity.key, 0});
    }
    LoopbackNginx nginx(setup);
    ASSERT_TRUE(nginx.Ready()) << nginx.ErrorLog();
    std::ofstream(nginx.Root() / "item.html") << SavedPageListing({"https://127.0.0.1/1.jpg"});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].words);
        ASSERT_TRUE(OpenAndWait(QString::fromStdString(nginx.HttpsUrl("/item.html", i))));
        ExpectFailure(QString::fromUtf8(cases[i].words), QStringLiteral("certificate"));
    }
}

TEST_F(FailureTest, APageWithoutAGalleryIsSaidInWords) {
    ASSERT_TRUE(
        OpenAndWait(QStringLiteral(FOTOMANTA_FIXTURES_DIR "/real-pages/taobao-2011-search-results.html")));
    ExpectFailure(
        PlainWords::For(PlainWords::Subject::Page, QStringLiteral("no item gallery found on the page")),
        QStringLiteral(
            "no item gallery found: Fotomanta reads item pages of Taobao, Tmall, 1688 and AliExpress"));
    EXPECT_TRUE(
        Window().MessageLabel()->text().startsWith(QStringLiteral("This page shows no item gallery.")));
}

TEST_F(FailureTest, AMissingPageAndAFileThatIsNoPageAreSaidInWords) {
    RunSite site;
    site.Answer({NotFound()});
    const QString folder = QString::fromStdString(work.Path().string());
    const QString empty = WritePage("empty.html", "");
    const struct {
        QString page;
        const char* words;
        const char* details;
    } cases[] = {
        {QString::fromStdString(site.ItemPage()), "The server has no such page (error 404).",
         "404 Not Found"},
        {folder + "/missing.html", "There is no such file.", "does not exist"},
        {folder, "That is a folder, not a saved page.", "folder"},
        {empty, "That file is no saved web page that can be read.", "is empty"},
        {QStringLiteral("ftp://127.0.0.1/item.html"),
         "Only web addresses (http:// or https://) and pages saved from a browser can be opened.", "ftp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        ASSERT_TRUE(OpenAndWait(c.page));
        ExpectFailure(QString::fromUtf8(c.words), QString::fromUtf8(c.details));
    }
}

TEST_F(FailureTest, AnEmptyPageFieldAsksForAnAddressAndSendsNothing) {
    Window().PageField()->clear();
    QTest::keyClick(Window().PageField(), Qt::Key_Return);
    EXPECT_FALSE(Window().Busy());
    EXPECT_EQ(Window().MessageLabel()->text(),
              QStringLiteral("Type or paste the address of an item page first."));
}

TEST(PlainWordsTest, TheRunsMessagesBecomeSentencesForAPerson) {
    using Subject = PlainWords::Subject;
    const struct {
        Subject subject;
        const char* message;
        const char* words;
    } cases[] = {
        {Subject::Picture, "HTTP/1.1 404 Not Found", "The server has no such picture (error 404)."},
        {Subject::Page, "HTTP/1.1 403 Forbidden",
         "The server refused access (error 403). For a page that needs a login, save it from the browser and "
         "open the saved page."},
        {Subject::Page, "HTTP/1.1 503 Service Unavailable",
         "The server had a problem (error 503). Try again later."},
        {Subject::Page, "Socket Error # 10061\nConnection refused.",
         "The server could not be reached: it refused the connection."},
        {Subject::Page, "Socket Error # 11001\nHost not found.",
         "The server's name could not be found. Check the address and the network connection."},
        {Subject::Run, "I/O error 183",
         "A folder of that name is already in the save folder. Wait a second and try again."},
        {Subject::Run, "I/O error 3", "The save folder does not exist. Choose another one."},
        {Subject::Run, "Stream write error", "A picture could not be written whole: the disk may be full."},
        {Subject::Picture, "the answer is not a picture (it is an HTML page)",
         "The server sent something that is no picture."},
        {Subject::Picture, "something nobody foresaw", "The picture could not be saved."},
        {Subject::Page, "something nobody foresaw", "The page could not be loaded."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(PlainWords::For(c.subject, QString::fromUtf8(c.message)).toStdString(), c.words);
    }
}

}  // namespace
}  // namespace fotomanta::test
