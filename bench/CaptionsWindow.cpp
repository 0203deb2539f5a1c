// What the window's start-up is compared with (bench/window-bench.py): the least Qt Widgets
// program that shows a 720 x 448 window with the window's captions and release notes in the same
// fonts, so that both load and lay out the same CJK font. Plain labels, none of the window's
// controls or code.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace {

QFont FontAt(int pixels) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

void Caption(QWidget* parent, const char* text, int pixels, const QRect& geometry) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setFont(FontAt(pixels));
    label->setGeometry(geometry);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("captions"));
    window.setFont(FontAt(11));
    window.setFixedSize(720, 448);
    Caption(&window, "淘宝商品地址", 13, {56, 21, 99, 21});
    Caption(&window, "保存位置设置", 13, {56, 64, 99, 18});
    Caption(&window, "进度条", 13, {56, 104, 49, 21});
    Caption(&window, "主图一般比较大，下载请耐心等待", 13, {216, 168, 321, 16});
    Caption(&window, "选择保存路径", 11, {615, 59, 97, 25});
    Caption(&window, "开始下载", 11, {56, 352, 129, 57});
    Caption(&window,
            "升级内容\n1.改进了算法，提取更准确\n2.新增路径选择 打开文件夹选项\n3.直接下载原图\n\n"
            "项目主页：https://fotomanta.org",
            11, {56, 207, 553, 115});
    window.show();
    return application.exec();
}
