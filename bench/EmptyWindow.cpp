// The least a Qt Widgets program does to show a window: an empty 720 x 448 one, for comparing the
// window's start-up with (bench/window-bench.py).
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(720, 448);
    window.show();
    return application.exec();
}
