#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "host/BrowserMessage.h"
#include "host/MessageFrames.h"

class QLocalSocket;

namespace fotomanta {

// One connection of fotomanta-host to the window's socket: cuts the framed messages that come in,
// checks each, answers a bad one with an error in words, and hands on the pages. Reads only as
// Qt's event loop tells it bytes have come; never waits on the socket.
class BrowserConnection : public QObject {
    Q_OBJECT

public:
    // Takes `socket` (its parent becomes this); `take` gets each page checked.
    BrowserConnection(QLocalSocket* socket, std::function<void(BrowserConnection&, BrowserMessage)> take,
                      QObject* parent);

    // Sends one message (JSON text) back to the host; nothing once the host has gone.
    void Send(const std::string& message);

signals:
    // The host has gone; the object is deleted later.
    void Closed();

private:
    void ReadMore();
    // Hands `page` on; a failure is answered in words.
    void TakeGuarded(BrowserMessage page);

    QLocalSocket* m_socket;
    std::function<void(BrowserConnection&, BrowserMessage)> m_take;
    FrameReader m_frames{FrameOrder::Little, kWindowFrameLimit};
};

}  // namespace fotomanta
