#pragma once

#include <QApplication>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

namespace fotomanta {

class TForm1;

// The application object: Qt's, with the title taken from the executable's name and a last
// guard that keeps a failure from unwinding through Qt's event dispatch.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    // The title: the caption of every failure box.
    static std::u16string Title();

    // The shown window that was active last, also while the program is not in front; null when
    // none is.
    static QWidget* LastActiveWindow();

    // Every event goes through here; a failure that a handler let escape is shown, not passed on.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void RememberActive(const QWindow* window);

    // The windows in the order they were last active, the latest first; a closed box drops out
    // and the window before it counts again.
    std::vector<QPointer<QWidget>> m_activeHistory;
};

// The program: the application object, the main window Form1 created once and shown at its
// place, then the event loop until the window is closed. Always ends with 0. Of the command line
// only the program's name is used. `whenShown` lets a test act on the shown window; the program
// passes nothing.
int RunApplication(int argc, char** argv, const std::function<void(TForm1&)>& whenShown = {});

}  // namespace fotomanta
