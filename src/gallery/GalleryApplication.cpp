#include "gallery/GalleryApplication.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTimer>
#include <cstdio>

#include "common/Error.h"
#include "gallery/AllocatorSetting.h"
#include "gallery/BrowserPages.h"
#include "gallery/BrowserServer.h"
#include "gallery/GalleryIcon.h"
#include "gallery/GalleryWindow.h"
#include "gallery/PageInput.h"
#include "gallery/Translations.h"
#include "host/BrowserHostsOption.h"
#include "host/WindowStarter.h"
#include "platform/UserSocketFolder.h"
#include "ui/FailureDisplay.h"
#include "ui/QtText.h"

#ifndef FOTOMANTA_VERSION
#define FOTOMANTA_VERSION "unknown"
#endif

namespace fotomanta {

GalleryApplication::GalleryApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(QStringLiteral("Fotomanta"));
    setApplicationName(QStringLiteral("fotomanta-gallery"));
    setApplicationVersion(QStringLiteral(FOTOMANTA_VERSION));
    setDesktopFileName(QStringLiteral("org.fotomanta.Gallery"));
    setWindowIcon(GalleryIcon());
    setQuitOnLastWindowClosed(true);
}

bool GalleryApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const std::optional<std::u16string> message = FailureMessage(std::current_exception());
        if (message)
            std::fprintf(stderr, "fotomanta-gallery: %s\n", ToQString(*message).toLocal8Bit().constData());
        return false;
    }
}

GalleryArguments ParseGalleryArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows and saves the picture gallery of an item page."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption cacert(QStringLiteral("cacert"),
                                    QStringLiteral("Trust one more certificate authority (a PEM file)."),
                                    QStringLiteral("FILE"));
    parser.addOption(cacert);
    // Done before the application exists (no display is needed); listed here for --help.
    parser.addOption(
        QCommandLineOption(QStringLiteral("install-browser-hosts"),
                           QStringLiteral("Let the browsers' Fotomanta extension start this build's "
                                          "fotomanta-host (this user's host manifests), then end.")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("remove-browser-hosts"),
                           QStringLiteral("Remove the host manifests that --install-browser-hosts "
                                          "wrote, then end.")));
    QCommandLineOption startedByHost(QString::fromLatin1(kStartedByHostOption),
                                     QStringLiteral("Given by fotomanta-host, which started the window."));
    startedByHost.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(startedByHost);
    parser.addPositionalArgument(
        QStringLiteral("page"),
        QStringLiteral("Item pages: http:// or https:// addresses, or saved pages; each a row of the list."),
        QStringLiteral("[FILE-OR-ADDRESS…]"));
    parser.process(arguments);
    GalleryArguments result;
    for (const QString& page : parser.positionalArguments())
        result.pages.push_back(PageFromUserText(page, QDir::currentPath(), true));
    result.extraAuthority = parser.value(cacert);
    result.startedByHost = parser.isSet(startedByHost);
    return result;
}

BrowserServer* TakeBrowserPages(GalleryWindow& window, bool startedByHost) {
    auto* pages = new BrowserPages(&window);
    auto* server = new BrowserServer(
        [pages](BrowserConnection& from, BrowserMessage page) { pages->Take(from, std::move(page)); },
        &window);
    // A window the host started has no job but the browser's pages: it is shown once it takes
    // them, and ends when another window has them, where the host finds that one instead.
    const auto settle = [&window, startedByHost](bool listening, const char* why) {
        if (!listening)
            std::fprintf(stderr, "fotomanta-gallery: the browser's pages do not come to this window: %s\n",
                         why);
        if (!startedByHost)
            return;
        if (listening)
            window.show();
        else
            QMetaObject::invokeMethod(&window, &QCoreApplication::quit, Qt::QueuedConnection);
    };
    QObject::connect(server, &BrowserServer::Settled, &window, [settle](bool listening, const QString& why) {
        settle(listening, why.toLocal8Bit().constData());
    });
    try {
        server->Listen(ToQString(GallerySocketPath()));
    } catch (const Error& error) {
        settle(false, error.what());
    }
    return server;
}

int RunGalleryApplication(int argc, char** argv) {
    if (const std::optional<int> code = RunBrowserHostsOption(argc, argv))
        return *code;
    FixAllocatorThreshold();
    GalleryApplication application(argc, argv);
    const GalleryArguments arguments = ParseGalleryArguments(QCoreApplication::arguments());
    const Translations translations{QLocale()};
    GalleryWindowOptions options;
    options.extraAuthorityFile = arguments.extraAuthority.toStdString();
    GalleryWindow window(options);
    TakeBrowserPages(window, arguments.startedByHost);
    if (!arguments.startedByHost)
        window.show();
    if (!arguments.pages.isEmpty())
        QTimer::singleShot(0, &window, [&window, pages = arguments.pages] { window.OpenPages(pages); });
    GalleryApplication::exec();
    // Closing the window is the program's one normal end, whatever the loop returned.
    return 0;
}

}  // namespace fotomanta
