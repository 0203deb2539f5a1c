#pragma once

#include <QApplication>
#include <QString>
#include <optional>

namespace fotomanta {

struct GalleryWindowOptions;

// The gallery program's application object: its names for the desktop and the settings, and a
// last guard that keeps a failure from unwinding through Qt's event dispatch.
class GalleryApplication : public QApplication {
    Q_OBJECT

public:
    GalleryApplication(int& argc, char** argv);

    // Every event goes through here; a failure that a handler let escape is written to stderr.
    bool notify(QObject* receiver, QEvent* event) override;
};

// What the program was asked to do on its command line.
struct GalleryArguments {
    // The pages to open at once, each an address or a saved page's path.
    QStringList pages;
    // --cacert FILE: one more certificate authority to trust.
    QString extraAuthority;
    // --started-by-host: fotomanta-host started the window for the browser's pages alone.
    bool startedByHost = false;
};

// Reads the command line `fotomanta-gallery [--cacert FILE] [--started-by-host] [FILE-OR-ADDRESS…]`; --help
// and
// --version answer and end the program, as does a mistake (exit 2).
GalleryArguments ParseGalleryArguments(const QStringList& arguments);

class BrowserServer;
class GalleryWindow;

// Has `window` take the pages the browser's extension sends, through fotomanta-host, on this
// user's socket; a failure to listen is written to stderr and the window goes on without them.
// `startedByHost`: the window is shown once it listens, and the program ends when it cannot.
// Gives the socket's server, a child of the window.
BrowserServer* TakeBrowserPages(GalleryWindow& window, bool startedByHost = false);

// The program: the application, its translations, the window shown where it was left, the pages
// of the command line opened, then the event loop until the window is closed. Ends with 0.
int RunGalleryApplication(int argc, char** argv);

}  // namespace fotomanta
