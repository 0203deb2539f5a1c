// Whole download runs started from the window against the scripted shop on 127.0.0.1.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "ModalAnswer.h"
#include "ShownWindow.h"
#include "common/Error.h"
#include "common/Utf.h"
#include "support/FolderFiles.h"
#include "support/RunSite.h"
#include "support/TempDir.h"
#include "ui/LinkListBox.h"
#include "ui/ProgressBar.h"
#include "ui/TForm1.h"

namespace fotomanta {
namespace {

using test::BoxAnswer;
using test::Files;
using test::FilesIn;
using test::ModalAnswerer;
using test::NotFound;
using test::Ok;
using test::Reply;

class WindowRunTest : public test::ShopWindowTest {
protected:
    void SetUp() override {
        ShopWindowTest::SetUp();
        RunAt(9, 5, 7);
    }

    // The runs' clock reads hh:mm:ss; the opener records the folder it is given.
    void RunAt(int hour, int minute, int second) {
        RunOptions options;
        options.localTime = [=] { return TimeOfDay{hour, minute, second}; };
        options.openFolder = [this](void* owner, const std::u16string& folder) {
            EXPECT_EQ(owner, static_cast<void*>(&form));
            opened.push_back(Utf16ToUtf8(folder));
        };
        form.SetRunOptions(std::move(options));
    }

    // The item page listing `links` with `pageHeaders` in its answer.
    Reply Page(const std::vector<std::string>& links, const std::string& pageHeaders = "") const {
        Reply page = Ok(test::ItemPageWith(links, site.Picture("/decoy.jpg")), "text/html; charset=utf-8");
        page.bytes.insert(page.bytes.find("\r\n") + 2, pageHeaders);
        return page;
    }

    // Answers with the item page listing `links`, then with `pictures`.
    void Serve(const std::vector<std::string>& links, std::vector<Reply> pictures) {
        std::vector<Reply> replies{Page(links)};
        for (Reply& picture : pictures)
            replies.push_back(std::move(picture));
        site.Answer(std::move(replies));
    }

    // Clicks the start button as a user does and records every value the bar takes on the way.
    std::vector<int> ClickStart() {
        QSignalSpy values(form.ProgressBar2, &QProgressBar::valueChanged);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        std::vector<int> taken;
        for (const QList<QVariant>& value : values)
            taken.push_back(value.at(0).toInt());
        return taken;
    }

    std::filesystem::path RunFolder(const std::string& stamp = "09-05-07") const {
        return saveFolder.Path() / ("主图" + stamp);
    }

    QStringList ListLines() const {
        QStringList lines;
        for (int i = 0; i < form.ListBox1->count(); ++i)
            lines << form.ListBox1->item(i)->text();
        return lines;
    }

    std::vector<std::string> opened;
};

TEST_F(WindowRunTest, ARunFillsTheListMovesTheBarSavesThePicturesAndOpensTheSaveFolder) {
    Serve(site.PictureLinks(5),
          {Ok("one"), Ok("second picture"), Ok("3"), Ok(std::string(200000, 'x')), Ok("")});
    ModalAnswerer answerer({BoxAnswer::Enter});
    const std::vector<int> taken = ClickStart();

    QStringList expected;
    for (const std::string& link : site.PictureLinks(5))
        expected << QString::fromStdString(link);
    EXPECT_EQ(ListLines(), expected);
    EXPECT_EQ(taken, (std::vector<int>{2, 3, 4, 5})) << "2, 3, 4, 5, 5, 5, 5: the bar stays at its maximum";
    EXPECT_EQ(form.ProgressBar2->Max(), 5);
    EXPECT_EQ(form.ProgressBar2->Position(), 5);
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", "one"},
                                           {"2.jpg", "second picture"},
                                           {"3.jpg", "3"},
                                           {"4.jpg", std::string(200000, 'x')},
                                           {"5.jpg", std::string(200000, 'x')}}))
        << "an answer without a body leaves the buffer, and so the file, as the picture before";
    ASSERT_EQ(answerer.Boxes().size(), 1u);
    EXPECT_EQ(answerer.Boxes()[0].text, "图片下载完毕，是否打开");
    EXPECT_EQ(answerer.Boxes()[0].caption, "确认");
    EXPECT_EQ(answerer.Boxes()[0].owner, &form);
    EXPECT_EQ(opened, (std::vector<std::string>{saveFolder.Path().string()}))
        << "the save folder, not the run folder";
}

TEST_F(WindowRunTest, CancelAtTheEndOpensNothing) {
    Serve(site.PictureLinks(1), {Ok("one")});
    ModalAnswerer answerer({BoxAnswer::Escape});
    ClickStart();
    EXPECT_EQ(answerer.Boxes().size(), 1u);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", "one"}}));
}

TEST_F(WindowRunTest, AFailingRunLeavesTheWindowAsTheRunLeftIt) {
    Serve(site.PictureLinks(4), {Ok("one"), Ok("two"), NotFound()});
    ModalAnswerer answerer({BoxAnswer::Enter});
    try {
        form.Button1Click();
        ADD_FAILURE() << "the run went through";
    } catch (const Error& error) {
        EXPECT_EQ(Utf16ToUtf8(error.Message()), "HTTP/1.1 404 Not Found");
    }
    EXPECT_TRUE(answerer.Boxes().empty()) << "no completion question";
    EXPECT_EQ(ListLines().size(), 4);
    EXPECT_EQ(form.ProgressBar2->Max(), 4);
    EXPECT_EQ(form.ProgressBar2->Position(), 4)
        << "3 after the links, 4 after picture 1, still 4 after picture 2";
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", "one"}, {"2.jpg", "two"}}));
}

TEST_F(WindowRunTest, AFailureClickedIntoShowsTheFailureBoxAndTheNextRunWorks) {
    Serve(site.PictureLinks(4), {Ok("one"), Ok("two"), NotFound()});
    {
        ModalAnswerer answerer({BoxAnswer::Enter});
        ClickStart();
        ASSERT_EQ(answerer.Boxes().size(), 1u);
        EXPECT_EQ(answerer.Boxes()[0].text, "HTTP/1.1 404 Not Found.");
        EXPECT_EQ(answerer.Boxes()[0].caption, "ui_tests") << "the title from this test program's name";
        EXPECT_EQ(answerer.Boxes()[0].icon, QMessageBox::Critical);
    }
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", "one"}, {"2.jpg", "two"}}));

    RunAt(9, 5, 8);
    Serve(site.PictureLinks(1), {Ok("again")});
    ModalAnswerer answerer({BoxAnswer::Enter});
    ClickStart();
    ASSERT_EQ(answerer.Boxes().size(), 1u);
    EXPECT_EQ(answerer.Boxes()[0].caption, "确认");
    EXPECT_EQ(FilesIn(RunFolder("09-05-08")), (Files{{"1.jpg", "again"}}));
}

// The room that `caption` needs in a title bar: its text at the title-bar font, and beside it
// the window's icon and three buttons, each at least a line of that font high and as wide.
int CaptionRoom(const QString& caption) {
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    return title.horizontalAdvance(caption) + 4 * title.height();
}

TEST_F(WindowRunTest, EveryBoxOfARunIsWideEnoughForItsCaption) {
    // A desktop with a large title-bar font, as a dense screen has; the boxes' texts are short.
    const QFont before = QApplication::font("QMdiSubWindowTitleBar");
    QFont large = before;
    large.setPixelSize(24);
    large.setBold(true);
    QApplication::setFont(large, "QMdiSubWindowTitleBar");
    const auto restore = qScopeGuard([&] { QApplication::setFont(before, "QMdiSubWindowTitleBar"); });
    std::vector<test::SeenBox> boxes;
    const auto click = [&] {
        ModalAnswerer answerer({BoxAnswer::Enter});
        ClickStart();
        boxes.insert(boxes.end(), answerer.Boxes().begin(), answerer.Boxes().end());
    };
    const QString address = form.Edit1->text();
    form.Edit1->clear();
    click();
    form.Edit1->setText(address);
    Serve(site.PictureLinks(1), {Ok("one")});
    click();
    // The same second again: the run folder is there already. The page closes its connection, so
    // that the next run's answers come on a new one.
    site.Answer({test::Closing(Page(site.PictureLinks(1)))});
    click();
    RunAt(9, 5, 8);
    Serve(site.PictureLinks(1), {NotFound()});
    click();
    std::vector<std::string> texts;
    for (const test::SeenBox& box : boxes) {
        SCOPED_TRACE(box.text.toStdString());
        texts.push_back(box.text.toStdString());

        EXPECT_GE(box.width, CaptionRoom(box.caption))
            << "the caption \"" << box.caption.toStdString() << "\" would be cut in the title bar";
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"请先添加淘宝地址!!", "图片下载完毕，是否打开",
                                               "I/O error 183.", "HTTP/1.1 404 Not Found."}));
}

TEST_F(WindowRunTest, TwoRunsShareTheClientItsConnectionAndItsCookies) {
    // Both runs' answers in one script, so that the server keeps the connection between them.
    site.Answer({Page(site.PictureLinks(2), "Set-Cookie: session=abc; Path=/\r\n"), Ok("a"), Ok("b"),
                 Page(site.PictureLinks(1)), Ok("c")});
    {
        ModalAnswerer answerer({BoxAnswer::Escape});
        ClickStart();
    }
    RunAt(9, 5, 8);
    {
        ModalAnswerer answerer({BoxAnswer::Escape});
        ClickStart();
    }
    EXPECT_EQ(FilesIn(RunFolder("09-05-08")), (Files{{"1.jpg", "c"}}));
    const std::vector<test::RecordedRequest> requests = site.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(site.Connections(), 1) << "the second run goes on the connection the first one kept";
    EXPECT_EQ(requests[0].head.find("Cookie: session"), std::string::npos);
    EXPECT_NE(requests[3].head.find("\r\nCookie: session=abc\r\n"), std::string::npos) << requests[3].head;
    EXPECT_EQ(ListLines().size(), 1) << "each run empties the list first";
}

}  // namespace
}  // namespace fotomanta
