#include "ui/Application.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWindow>

#include "platform/ExecutableFileName.h"
#include "run/ApplicationTitle.h"
#include "ui/FailureDisplay.h"
#include "ui/MainIcon.h"
#include "ui/QtText.h"
#include "ui/TForm1.h"

namespace fotomanta {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // The title names the program to the desktop. It is not set as Qt's display name, which the
    // X11 and Wayland platforms would append to every window's caption.
    setApplicationName(ToQString(Title()));
    setDesktopFileName(QStringLiteral("org.fotomanta.Fotomanta"));
    setWindowIcon(MainIcon());
    // The buttons of message boxes and dialogs speak the desktop's language, as the system's own
    // boxes do; without Qt's translation for it they stay in English.
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    // The program has one window and asks nothing when it closes.
    setQuitOnLastWindowClosed(true);
    // Qt forgets the active window when the program goes to the background; a message box then
    // still belongs to the window that was active last.
    connect(this, &QGuiApplication::focusWindowChanged, this, &Application::RememberActive);
}

std::u16string Application::Title() {
    // The executable's name does not change while the program runs.
    static const std::u16string title = ApplicationTitle(ExecutableFileName());
    return title;
}

QWidget* Application::LastActiveWindow() {
    const auto* application = qobject_cast<const Application*>(QCoreApplication::instance());
    if (application == nullptr)
        return nullptr;
    for (const QPointer<QWidget>& window : application->m_activeHistory) {
        if (window != nullptr && window->isVisible())
            return window;
    }
    return nullptr;
}

void Application::RememberActive(const QWindow* window) {
    if (window == nullptr)
        return;
    QWidget* active = nullptr;
    for (QWidget* top : topLevelWidgets()) {
        if (top->windowHandle() == window)
            active = top;
    }
    if (active == nullptr)
        return;
    std::erase_if(m_activeHistory, [active](const QPointer<QWidget>& earlier) {
        return earlier == nullptr || earlier == active;
    });
    m_activeHistory.insert(m_activeHistory.begin(), active);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    // Handlers run guarded themselves; this only catches what slipped past them.
    bool handled = false;
    RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

int RunApplication(int argc, char** argv, const std::function<void(TForm1&)>& whenShown) {
    // The program reads no command line: Qt gets the program's name alone, so options such as
    // -platform, -stylesheet or -qwindowgeometry are never acted on. Qt keeps a reference to both,
    // so they outlive the application object.
    static char fallbackName[] = "fotomanta";
    char* name = argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName;
    int qtArgc = 1;
    char* qtArgv[] = {name, nullptr};
    Application application(qtArgc, qtArgv);
    TForm1 Form1;
    Form1.show();
    if (whenShown)
        whenShown(Form1);
    Application::exec();
    // Closing the window is the program's one normal end, whatever the loop returned.
    return 0;
}

}  // namespace fotomanta
