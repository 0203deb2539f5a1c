#include "gallery/BrowserConnection.h"

#include <QLocalSocket>
#include <cstdint>
#include <exception>

#include "ui/FailureDisplay.h"

#ifndef FOTOMANTA_VERSION
#define FOTOMANTA_VERSION "unknown"
#endif

namespace fotomanta {

BrowserConnection::BrowserConnection(QLocalSocket* socket,
                                     std::function<void(BrowserConnection&, BrowserMessage)> take,
                                     QObject* parent)
    : QObject(parent), m_socket(socket), m_take(std::move(take)) {
    m_socket->setParent(this);
    connect(m_socket, &QLocalSocket::readyRead, this, &BrowserConnection::ReadMore);
    connect(m_socket, &QLocalSocket::disconnected, this, [this] {
        emit Closed();
        deleteLater();
    });
}

void BrowserConnection::Send(const std::string& message) {
    if (m_socket->state() != QLocalSocket::ConnectedState)
        return;
    const std::string framed = FrameMessage(message, FrameOrder::Little);
    m_socket->write(framed.data(), static_cast<qint64>(framed.size()));
}

void BrowserConnection::TakeGuarded(BrowserMessage page) {
    const std::optional<std::string> id = page.id;
    try {
        m_take(*this, std::move(page));
    } catch (...) {
        // Said to the browser, never passed to Qt's event dispatch.
        Send(ErrorMessage(
            id, FailureMessage(std::current_exception()).value_or(u"The page could not be taken.")));
    }
}

void BrowserConnection::ReadMore() {
    const QByteArray bytes = m_socket->readAll();
    m_frames.Add(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
    while (std::optional<Frame> frame = m_frames.Next()) {
        if (frame->tooLong) {
            Send(ErrorMessage(std::nullopt, u"The page is larger than the 64 MiB Fotomanta takes."));
            continue;
        }
        MessageReading reading = ReadBrowserMessage(frame->bytes);
        if (!reading.message)
            Send(ErrorMessage(reading.id, reading.problem));
        else if (reading.message->type == BrowserMessage::Type::Hello)
            Send(HelloMessage(FOTOMANTA_VERSION));
        else
            TakeGuarded(std::move(*reading.message));
    }
}

}  // namespace fotomanta
