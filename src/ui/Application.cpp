#include "ui/Application.h"

#include <QIcon>

#include "platform/ExecutableFileName.h"
#include "run/ApplicationTitle.h"
#include "ui/FailureDisplay.h"
#include "ui/MainIcon.h"
#include "ui/QtText.h"
#include "ui/TForm1.h"

namespace fotomanta {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), m_title(ApplicationTitle(ExecutableFileName())) {
    // The title names the program to the desktop. It is not set as Qt's display name, which the
    // X11 and Wayland platforms would append to every window's caption.
    setApplicationName(ToQString(m_title));
    setDesktopFileName(QStringLiteral("org.fotomanta.Fotomanta"));
    setWindowIcon(MainIcon());
    // The program has one window and asks nothing when it closes.
    setQuitOnLastWindowClosed(true);
}

std::u16string Application::Title() {
    if (const auto* application = qobject_cast<const Application*>(QCoreApplication::instance()))
        return application->m_title;
    return ApplicationTitle(ExecutableFileName());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    // Handlers run guarded themselves; this only catches what slipped past them.
    bool handled = false;
    RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

int RunApplication(int argc, char** argv, const std::function<void(TForm1&)>& whenShown) {
    Application application(argc, argv);
    TForm1 Form1;
    Form1.show();
    if (whenShown)
        whenShown(Form1);
    Application::exec();
    // Closing the window is the program's one normal end, whatever the loop returned.
    return 0;
}

}  // namespace fotomanta
