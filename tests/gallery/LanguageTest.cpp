// English and Chinese: the committed translation is finished, and a window made on a Chinese
// desktop shows no English word of its own, in its controls, its messages and its tiles.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "GalleryFixture.h"
#include "TestPictures.h"
#include "gallery/GalleryModel.h"
#include "gallery/PageListView.h"
#include "gallery/PlainWords.h"
#include "gallery/Translations.h"

namespace fotomanta::test {
namespace {

// Checks the Chinese texts at three levels: the translation file read as XML, a live window
// searched for Latin words, and the sentences PlainWords makes of technical messages. EnglishWords
// is the measure the last two share, and an empty list from it means a pass. TextsOf gathers the
// texts of the widgets and ExpectNoEnglish adds those of the tiles. ChineseWindowTest puts the
// translations in place before a test's body asks for the window; the closing test uses the plain
// fixture and checks the English names.
const QLocale kChinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);

// Words of Latin letters that may stand in a Chinese window: the program's name and the
// schemes and file types it names.
const QStringList kAllowedWords = {QStringLiteral("Fotomanta"), QStringLiteral("http"),
                                   QStringLiteral("https"), QStringLiteral("html"), QStringLiteral("htm")};

// The English words of `text` once `ownText` (paths, hosts, file names: the user's own) is taken out.
QStringList EnglishWords(QString text, const QStringList& ownText = {}) {
    // Entries are taken out in list order, so a longer one must come before a shorter one it
    // contains. Removing "item" first would break up a path that ends in item.html, which would
    // then no longer match and would leave its folders' names behind.
    for (const QString& own : ownText)
        text.remove(own);
    // Two letters make a word, so the single letter of a mnemonic, as in "下载(&D)", is not
    // reported.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList found;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        // The comparison minds case: "https" passes, while "HTTPS" would be reported.
        if (!kAllowedWords.contains(w))
            found.push_back(w);
    }
    return found;
}

// Every text the window shows or gives to screen readers.
QStringList TextsOf(GalleryWindow& window) {
    // These are named apart because the loop below would miss them: findChildren does not return
    // the window itself, and the loop does not read a progress bar's text.
    QStringList texts = {window.windowTitle(), window.ProgressBar()->text(),
                         window.ProgressBar()->accessibleName()};
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        texts << widget->accessibleName() << widget->accessibleDescription() << widget->toolTip();
        // qobject_cast gives null for a widget of another class, so each widget adds only the
        // texts its class has.
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        // Only the placeholder is the program's wording; what stands in the field is the user's
        // page or folder.
        if (auto* field = qobject_cast<QLineEdit*>(widget))
            texts << field->placeholderText();
    }
    return texts;
}

TEST(TranslationFileTest, EveryMessageHasItsChineseText) {
    // The file is read from the source tree, so the test sees the committed text and not what was
    // built into the program.
    QFile file(QStringLiteral(FOTOMANTA_SOURCE_DIR "/src/gallery/translations/fotomanta-gallery_zh_CN.ts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(&file));
    EXPECT_EQ(document.documentElement().attribute(QStringLiteral("language")), QStringLiteral("zh_CN"));
    const QDomNodeList messages = document.elementsByTagName(QStringLiteral("message"));
    // A floor for the count: with an empty list the loop below would check nothing and still pass.
    ASSERT_GT(messages.size(), 50);
    for (int i = 0; i < messages.size(); ++i) {
        const QDomElement message = messages.at(i).toElement();
        const QString source = message.firstChildElement(QStringLiteral("source")).text();
        const QDomElement translation = message.firstChildElement(QStringLiteral("translation"));
        SCOPED_TRACE(source.toStdString());
        // Qt Linguist marks a message that is not finished, or no longer used, with a type
        // attribute on its translation. A finished one has none.
        EXPECT_FALSE(translation.hasAttribute(QStringLiteral("type")))
            << "type=\"" << translation.attribute(QStringLiteral("type")).toStdString() << "\"";
        EXPECT_FALSE(translation.text().isEmpty());
        // Mnemonics and place markers survive the translation.
        EXPECT_EQ(source.count(QLatin1Char('&')), translation.text().count(QLatin1Char('&')));
        // Only the presence of a marker is compared, not how often it occurs. %v and %m are the
        // value and the maximum in a QProgressBar's format, so losing one would drop a number from
        // the bar.
        for (const char* marker : {"%1", "%2", "%3", "%4", "%v", "%m"})
            EXPECT_EQ(source.contains(QLatin1String(marker)),
                      translation.text().contains(QLatin1String(marker)))
                << marker;
    }
}

class ChineseWindowTest : public GalleryWindowTest {
protected:
    void SetUp() override {
        GalleryWindowTest::SetUp();
        m_translations = std::make_unique<Translations>(kChinese);
        // If the translation did not load, the failure shows here, and not as a long list of
        // English words from every control.
        ASSERT_TRUE(m_translations->Translated());
    }
    void TearDown() override {
        // The fixture is taken down first, so whatever it still does with the window happens while
        // the translations exist.
        GalleryWindowTest::TearDown();
        m_translations.reset();
    }

    void ExpectNoEnglish(const QStringList& ownText) {
        for (const QString& text : TextsOf(Window()))
            EXPECT_EQ(EnglishWords(text, ownText), QStringList()) << text.toStdString();
        // The tiles are items of a model and not widgets, so TextsOf does not see them. Before a
        // page is open there are no rows and this loop does nothing.
        for (int row = 0; row < Window().Model()->Count(); ++row) {
            const QModelIndex index = Window().Model()->index(row);
            for (const int role :
                 {int(Qt::DisplayRole), int(Qt::AccessibleTextRole), int(Qt::AccessibleDescriptionRole)})
                EXPECT_EQ(EnglishWords(index.data(role).toString(), ownText), QStringList())
                    << index.data(role).toString().toStdString();
        }
    }

    std::unique_ptr<Translations> m_translations;
};

TEST_F(ChineseWindowTest, TheWindowSpeaksChineseThroughAWholeRun) {
    EXPECT_EQ(Window().windowTitle(), QStringLiteral("Fotomanta 图库"));
    EXPECT_EQ(Window().DownloadButton()->text(), QStringLiteral("下载(&D)"));
    ExpectNoEnglish({});

    // A page whose pictures cannot be had: every tile fails, and says so in Chinese.
    const QString page =
        WritePage("item.html", SavedPageListing({"http://127.0.0.1:9/1.jpg", "http://127.0.0.1:9/2.png"}));
    // This succeeds although the pictures cannot be fetched, because the page itself is a local
    // file.
    ASSERT_TRUE(OpenAndWait(page));
    ASSERT_EQ(Window().Model()->Count(), 2);
    // The page's own title, "item", is the user's own text.
    const QString title = QStringLiteral("item");
    // The page's path stands before the title, which is part of its file name; EnglishWords needs
    // that order.
    ExpectNoEnglish({page, QStringLiteral("127.0.0.1"), title});
    ASSERT_TRUE(DownloadAndWait());
    // Makes sure a failed tile exists before the next search, which would otherwise not cover the
    // wording of a failure.
    EXPECT_EQ(Window().Model()->Tile(0).state, GalleryTile::State::Failed);
    // The run's folder is excused as well from here on, since the window may name it once a
    // download has run.
    ExpectNoEnglish({page, QStringLiteral("127.0.0.1"), Window().RunFolder(), title});
    // A failed picture counts as dealt with, so two failures out of two fill the bar.
    EXPECT_EQ(Window().ProgressBar()->text(), QStringLiteral("2 / 2 张"));
}

TEST_F(ChineseWindowTest, EveryFailureIsSaidInChinese) {
    // The last entry resembles none of the others, so the wording for an unknown message is
    // checked too.
    const char* messages[] = {
        "no item gallery found on the page (looked for auctionImages)",
        "the certificate of img.example is not trusted: self-signed certificate",
        "the certificate of img.example has expired",
        "the certificate of img.example names another host",
        "TLS handshake with img.example failed: no reason given",
        "HTTP/1.1 404 Not Found",
        "HTTP/1.1 403 Forbidden",
        "HTTP/1.1 502 Bad Gateway",
        "HTTP/1.1 302 Found",
        "Socket Error # 10061\nConnection refused.",
        "Socket Error # 11001\nHost not found.",
        "Socket Error # 10060\nConnection timed out.",
        "Socket Error # 10054\nConnection reset by peer.",
        "Connection Closed Gracefully.",
        "I/O error 183",
        "I/O error 3",
        "I/O error 5",
        "I/O error 112",
        "Cannot create file \"/x/1.jpg\". Permission denied",
        "Stream write error",
        "Out of memory",
        "PAGE /x/item.html does not exist",
        "PAGE /x is a folder, not a file",
        "PAGE ftp://x/item.html has the scheme 'ftp': give an http:// or https:// address",
        "PAGE /x/item.html cannot be read: Permission denied",
        "the saved page /x/item.html is empty",
        "the answer is not a picture (an HTML page)",
        "the certificate authority file /x/ca.pem holds no certificate",
        "PAGE /x/item.html is the shop's sign-in page, not an item page: sign in in the browser",
        "anything else",
    };
    for (const char* message : messages) {
        // The wording may depend on what failed, so each message is tried with all three subjects.
        for (const auto subject :
             {PlainWords::Subject::Page, PlainWords::Subject::Picture, PlainWords::Subject::Run}) {
            const QString words = PlainWords::For(subject, QString::fromUtf8(message));
            SCOPED_TRACE(message);
            // Only the host may appear as it is. A sentence that passed on the technical message,
            // or a path such as /x/item.html with its word "item", would fail.
            EXPECT_EQ(EnglishWords(words, {QStringLiteral("img.example")}), QStringList())
                << words.toStdString();
        }
    }
}

// It runs on the base fixture, which leaves the Chinese translations out. The names expected here
// carry no '&', unlike the buttons' own texts.
TEST_F(GalleryWindowTest, TheEnglishWindowNamesItsControlsForScreenReaders) {
    GalleryWindow& gallery = Window();
    EXPECT_EQ(gallery.windowTitle(), QStringLiteral("Fotomanta Gallery"));
    const std::vector<std::pair<QWidget*, const char*>> names = {
        {gallery.PageField(), "Page"},
        {gallery.OpenSavedPageButton(), "Open saved page…"},
        {gallery.DownloadButton(), "Download"},
        {gallery.CancelButton(), "Cancel"},
        {gallery.ChangeButton(), "Change…"},
        {gallery.OpenFolderButton(), "Open folder"},
        {gallery.SaveFolderField(), "Save folder"},
        {gallery.OptionPicturesBox(), "Option pictures"},
        {gallery.DescriptionPicturesBox(), "Description pictures"},
        {static_cast<QWidget*>(gallery.Pages()->List()), "Pages"},
        {gallery.Grid(), "Pictures"},
        {gallery.ProgressBar(), "Progress"},
    };
    // Both sides are compared as UTF-8 text, which the "…" in two of the names depends on.
    for (const auto& [widget, name] : names)
        EXPECT_EQ(widget->accessibleName().toStdString(), name);
}

}  // namespace
}  // namespace fotomanta::test
