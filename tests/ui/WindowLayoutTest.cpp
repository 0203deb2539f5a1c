// The window as designed: every control's place, text, font, visibility and focus.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "ui/LinkListBox.h"
#include "ui/ProgressBar.h"
#include "ui/TForm1.h"

namespace fotomanta {
namespace {

struct Control {
    const char* name;
    QWidget* widget;
    QRect geometry;
    QString text;
    int fontPixels;
    bool visible;
    bool takesFocus;
    // What a screen reader calls an edit or the bar: the label beside it.
    QString accessibleName;
};

QString TextOf(QWidget* widget) {
    if (auto* button = qobject_cast<QPushButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->title();
    return {};
}

// Whether every character of `text` has a glyph in one of the font's families, so none is drawn
// as a box.
bool ShowsEveryCharacter(const QFont& font, const QString& text) {
    for (const QChar c : text) {
        bool found = false;
        for (const QString& family : font.families()) {
            if (!QFontDatabase::hasFamily(family))
                continue;
            QFont single(family);
            single.setPixelSize(font.pixelSize());
            if (QFontMetrics(single).inFont(c)) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// Its place on a real screen is ProgramWindowTest's.
TEST(WindowLayoutTest, WindowIsFixedInSizeWithoutAMaximizeButton) {
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), "Fotomanta3.1");
    EXPECT_EQ(form.size(), QSize(720, 448));
    EXPECT_EQ(form.minimumSize(), QSize(720, 448)) << "the user cannot resize the window";
    EXPECT_EQ(form.maximumSize(), QSize(720, 448));
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_FALSE(form.font().bold() || form.font().italic() || form.font().underline());
}

TEST(WindowLayoutTest, EveryControlAsDesigned) {
    TForm1 form;
    const Control controls[] = {
        {"SpeedButton1", form.SpeedButton1, {615, 59, 97, 25}, "选择保存路径", 11, true, false, ""},
        {"Label1", form.Label1, {56, 21, 99, 21}, "淘宝商品地址", 13, true, false, ""},
        {"Label2", form.Label2, {56, 64, 99, 18}, "保存位置设置", 13, true, false, ""},
        {"Label3", form.Label3, {56, 104, 49, 21}, "进度条", 13, true, false, ""},
        {"Button1", form.Button1, {56, 352, 129, 57}, "开始下载", 11, true, true, ""},
        {"Edit1", form.Edit1, {161, 20, 448, 21}, "", 11, true, true, "淘宝商品地址"},
        {"Edit2",
         form.Edit2,
         {161, 63, 448, 21},
         QString::fromStdString(std::filesystem::current_path().string()),
         11,
         true,
         true,
         "保存位置设置"},
        {"ListBox1", form.ListBox1, {8, 328, 72, 97}, "", 11, false, true, ""},
        {"ProgressBar2", form.ProgressBar2, {161, 108, 448, 17}, "", 11, true, false, "进度条"},
        {"GroupBox1", form.GroupBox1, {56, 152, 553, 49}, "", 11, true, false, ""},
        {"Label4", form.Label4, {160, 16, 321, 16}, "主图一般比较大，下载请耐心等待", 13, true, false, ""},
        {"Memo1", form.Memo1, {56, 207, 553, 115}, "", 11, true, true, "升级内容"},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.widget, nullptr);
        EXPECT_EQ(c.widget->geometry(), c.geometry);
        EXPECT_EQ(TextOf(c.widget), c.text);
        EXPECT_EQ(c.widget->font().pixelSize(), c.fontPixels);
        EXPECT_EQ(c.widget->isVisibleTo(&form), c.visible);
        EXPECT_EQ(c.widget->focusPolicy() != Qt::NoFocus, c.takesFocus);
        EXPECT_TRUE(c.widget->toolTip().isEmpty());
        EXPECT_EQ(c.widget->accessibleName(), c.accessibleName);
        // Legible: every character has a glyph, and the caption fits its control.
        EXPECT_TRUE(ShowsEveryCharacter(c.widget->font(), TextOf(c.widget)));
        if (qobject_cast<QLabel*>(c.widget) != nullptr || qobject_cast<QPushButton*>(c.widget) != nullptr) {
            const QFontMetrics metrics(c.widget->font());
            EXPECT_LE(metrics.horizontalAdvance(TextOf(c.widget)), c.geometry.width());
            EXPECT_LE(metrics.height(), c.geometry.height());
        }
    }
    // The start button takes Enter only while it has the focus; as the window is built it is no
    // default button (Qt makes it one while it has the focus, and undoes that when it loses it).
    EXPECT_FALSE(form.Button1->isDefault());
    EXPECT_TRUE(form.Button1->autoDefault());
    EXPECT_EQ(form.Label4->parentWidget(), form.GroupBox1);
    EXPECT_EQ(form.Label1->buddy(), form.Edit1);
    EXPECT_EQ(form.Label2->buddy(), form.Edit2);
}

TEST(WindowLayoutTest, TextsHaveNoLengthLimit) {
    TForm1 form;
    // Longer than the 32767 characters that a line edit takes unless told otherwise.
    const QString longText(40000, QLatin1Char('a'));
    for (QLineEdit* edit : {form.Edit1, form.Edit2}) {
        edit->setText(longText);
        EXPECT_EQ(edit->text().size(), longText.size());
    }
    EXPECT_EQ(form.AddressText().size(), 40000u);
}

TEST(WindowLayoutTest, TheLinkListKeepsItsLinesInOrderUnsortedAtTheirItemHeight) {
    TForm1 form;
    ImageLinkList& list = form.LinkList();
    for (const char16_t* line : {u"http://b/2.jpg", u"http://a/1.jpg", u"http://b/2.jpg"})
        list.Append(line);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.At(0), u"http://b/2.jpg");
    EXPECT_EQ(list.At(1), u"http://a/1.jpg");
    EXPECT_EQ(list.At(2), u"http://b/2.jpg");
    EXPECT_EQ(list.At(3), u"") << "past the end";
    EXPECT_FALSE(form.ListBox1->isSortingEnabled());
    EXPECT_EQ(form.ListBox1->item(0)->sizeHint().height(), 13);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(WindowLayoutTest, TheProgramsIconInEverySize) {
    TForm1 form;
    const QIcon icon = form.windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {128, 128}}));
    for (const QSize& size : icon.availableSizes())
        EXPECT_EQ(icon.pixmap(size).size(), size);
}

TEST(WindowLayoutTest, NoOtherControls) {
    TForm1 form;
    const QList<QWidget*> direct = form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_EQ(direct.size(), 11) << "twelve controls, Label4 inside GroupBox1";
    EXPECT_EQ(form.GroupBox1->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

TEST(WindowLayoutTest, ReleaseNotesAreEditableWrappedWithoutScrollBars) {
    TForm1 form;
    const QStringList lines = form.Memo1->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"升级内容", "1.改进了算法，提取更准确",
                                            "2.新增路径选择 打开文件夹选项", "3.直接下载原图", ""}));
    EXPECT_TRUE(lines[5].contains("https://fotomanta.org"));
    EXPECT_FALSE(form.Memo1->isReadOnly());
    EXPECT_EQ(form.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(form.Memo1->tabChangesFocus());
    EXPECT_TRUE(ShowsEveryCharacter(form.Memo1->font(), form.Memo1->toPlainText().remove('\n')));
}

}  // namespace
}  // namespace fotomanta
