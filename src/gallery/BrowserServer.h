#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "host/BrowserMessage.h"

class QLocalServer;

namespace fotomanta {

class BrowserConnection;

// The window's local socket, where fotomanta-host hands over the browser's pages. A socket file
// left by a window that is gone is removed, but only once nothing answers on it: a window that
// runs keeps its socket, and this one then listens nowhere.
class BrowserServer : public QObject {
    Q_OBJECT

public:
    // `take` gets each page that any connection hands over, checked.
    BrowserServer(std::function<void(BrowserConnection&, BrowserMessage)> take, QObject* parent);

    // Listens at `path`; Settled() tells the outcome once it is known.
    void Listen(const QString& path);
    // True while listening.
    bool Listening() const;

signals:
    // The socket is listened on, or not (another window answers there; `why` says so in words).
    void Settled(bool listening, const QString& why);

private:
    // Removes the socket file nobody answers on and listens there.
    void ListenInPlaceOfStale();

    QLocalServer* m_server;
    QString m_path;
    std::function<void(BrowserConnection&, BrowserMessage)> m_take;
};

}  // namespace fotomanta
