#pragma once

#include <QApplication>
#include <functional>
#include <string>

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

    // Every event goes through here; a failure that a handler let escape is shown, not passed on.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::u16string m_title;
};

// The program: the application object, the main window Form1 created once and shown at its
// place, then the event loop until the window is closed. Always ends with 0. `whenShown` lets a
// test act on the shown window; the program passes nothing.
int RunApplication(int argc, char** argv, const std::function<void(TForm1&)>& whenShown = {});

}  // namespace fotomanta
