#include "gallery/BrowserServer.h"

#include <QLocalServer>
#include <QLocalSocket>

#include "gallery/BrowserConnection.h"

namespace fotomanta {

BrowserServer::BrowserServer(std::function<void(BrowserConnection&, BrowserMessage)> take, QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this)), m_take(std::move(take)) {
    // No socket options: with them Qt binds elsewhere and renames the socket into place, over the
    // socket of a window that runs. The folder, this user's alone, keeps others out.
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            new BrowserConnection(socket, m_take, this);
    });
}

bool BrowserServer::Listening() const {
    return m_server->isListening();
}

void BrowserServer::Listen(const QString& path) {
    m_path = path;
    if (m_server->listen(path)) {
        emit Settled(true, {});
        return;
    }
    if (m_server->serverError() != QAbstractSocket::AddressInUseError) {
        emit Settled(false, m_server->errorString());
        return;
    }
    // Whether a window answers there is asked without waiting: the connection's outcome comes
    // through the event loop.
    auto* probe = new QLocalSocket(this);
    connect(probe, &QLocalSocket::connected, this, [this, probe] {
        probe->deleteLater();
        emit Settled(false, QStringLiteral("Another Fotomanta gallery window takes the browser's pages."));
    });
    connect(probe, &QLocalSocket::errorOccurred, this, [this, probe](QLocalSocket::LocalSocketError error) {
        probe->deleteLater();
        if (error == QLocalSocket::ConnectionRefusedError || error == QLocalSocket::ServerNotFoundError)
            ListenInPlaceOfStale();
        else
            emit Settled(false, probe->errorString());
    });
    probe->connectToServer(path);
}

void BrowserServer::ListenInPlaceOfStale() {
    QLocalServer::removeServer(m_path);
    const bool listening = m_server->listen(m_path);
    emit Settled(listening, listening ? QString() : m_server->errorString());
}

}  // namespace fotomanta
