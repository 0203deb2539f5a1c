#include "ui/TForm1.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <limits>

#include "run/DefaultSaveFolder.h"
#include "ui/FailureDisplay.h"
#include "ui/FolderDialog.h"
#include "ui/LinkListBox.h"
#include "ui/MessageBox.h"
#include "ui/PlaceOnScreen.h"
#include "ui/ProgressBar.h"
#include "ui/QtText.h"
#include "ui/WindowFonts.h"

namespace fotomanta {
namespace {

constexpr QSize kClientSize(720, 448);
constexpr QPoint kOuterTopLeft(192, 114);

const char16_t* const kReleaseNotes[] = {
    u"升级内容", u"1.改进了算法，提取更准确",        u"2.新增路径选择 打开文件夹选项", u"3.直接下载原图",
    u"",         u"项目主页：https://fotomanta.org",
};

// A fixed-size label with its text at the top left, as the window's design draws it.
QLabel* MakeLabel(QWidget* parent, const char16_t* text, const QRect& geometry) {
    auto* label = new QLabel(ToQString(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(LabelFont());
    label->setGeometry(geometry);
    return label;
}

}  // namespace

TForm1::TForm1(CreateHandler onCreate)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Fotomanta3.1"));
    setFont(WindowFont());
    setBackgroundRole(QPalette::Window);
    // A fixed frame: the user can neither resize nor maximize the window.
    setFixedSize(kClientSize);
    // Scaled up, the designed place can leave the start button off the screen.
    const QScreen* screen = QGuiApplication::screenAt(kOuterTopLeft);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    move(screen != nullptr ? PlaceOnScreen(kOuterTopLeft, kClientSize, screen->availableGeometry())
                           : kOuterTopLeft);
    CreateControls();
    SetTabOrder();
    // The first control in the tab order has the focus when the window is first shown.
    Button1->setFocus(Qt::OtherFocusReason);
    if (onCreate)
        RunGuarded([&] { onCreate(*this); });
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
    SpeedButton1 = new QPushButton(ToQString(u"选择保存路径"), this);
    SpeedButton1->setGeometry(615, 59, 97, 25);
    // A speed button is clicked with the mouse only and never takes the focus.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { SpeedButton1Click(); }); });

    Label1 = MakeLabel(this, u"淘宝商品地址", {56, 21, 99, 21});
    Label2 = MakeLabel(this, u"保存位置设置", {56, 64, 99, 18});
    Label3 = MakeLabel(this, u"进度条", {56, 104, 49, 21});

    Button1 = new QPushButton(ToQString(u"开始下载"), this);
    Button1->setGeometry(56, 352, 129, 57);
    // Outside a dialog an auto-default button answers Enter only while it has the focus, so Enter
    // in an edit starts nothing.
    Button1->setAutoDefault(true);
    Button1->setDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });

    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(161, 20, 448, 21);
    Edit1->setMaxLength(std::numeric_limits<int>::max());
    Edit2 = new QLineEdit(this);
    Edit2->setGeometry(161, 63, 448, 21);
    Edit2->setMaxLength(std::numeric_limits<int>::max());
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);
    Edit1->setAccessibleName(Label1->text());
    Edit2->setAccessibleName(Label2->text());

    ListBox1 = new LinkListBox(this);
    ListBox1->setGeometry(8, 328, 72, 97);
    ListBox1->setVisible(false);

    ProgressBar2 = new ProgressBar(this);
    ProgressBar2->setGeometry(161, 108, 448, 17);
    ProgressBar2->setFocusPolicy(Qt::NoFocus);
    ProgressBar2->setAccessibleName(Label3->text());

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(56, 152, 553, 49);
    GroupBox1->setFocusPolicy(Qt::NoFocus);
    Label4 = MakeLabel(GroupBox1, u"主图一般比较大，下载请耐心等待", {160, 16, 321, 16});

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(56, 207, 553, 115);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Enter makes a new line; Tab leaves the notes instead of typing a tab.
    Memo1->setTabChangesFocus(true);
    QStringList lines;
    for (const char16_t* line : kReleaseNotes)
        lines << ToQString(line);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    Memo1->setAccessibleName(ToQString(kReleaseNotes[0]));
}

void TForm1::SetTabOrder() {
    QWidget::setTabOrder(Button1, Edit1);
    QWidget::setTabOrder(Edit1, Edit2);
    QWidget::setTabOrder(Edit2, ListBox1);
    QWidget::setTabOrder(ListBox1, Memo1);
}

void TForm1::FormCreate() {
    Edit2->setText(ToQString(DefaultSaveFolder()));
}

void TForm1::SpeedButton1Click() {
    const std::optional<QString> folder = FolderDialog::Choose(ToQString(u"请选择搜寻文件夹"), this);
    if (!folder)
        return;
    Edit2->setText(ToQString(WithoutDriveRootSeparator(ToU16String(*folder))));
}

void TForm1::Button1Click() {
    fotomanta::Button1Click(*this, m_runOptions);
}

std::u16string TForm1::AddressText() {
    return ToU16String(Edit1->text());
}

std::u16string TForm1::SaveFolderText() {
    return ToU16String(Edit2->text());
}

ImageLinkList& TForm1::LinkList() {
    return *ListBox1;
}

void TForm1::SetProgressPosition(std::int32_t position) {
    ProgressBar2->SetPosition(position);
}

std::int32_t TForm1::ProgressPosition() {
    return ProgressBar2->Position();
}

void TForm1::SetProgressMax(std::int32_t max) {
    ProgressBar2->SetMax(max);
}

void TForm1::FocusAddress() {
    Edit1->setFocus(Qt::OtherFocusReason);
}

int TForm1::MessageBox(const std::u16string& text, const std::u16string& caption, std::uint32_t flags) {
    return fotomanta::MessageBox(text, caption, flags);
}

void* TForm1::OwnerHandle() {
    return this;
}

HttpClient& TForm1::Http() {
    return IdHTTP1;
}

}  // namespace fotomanta
