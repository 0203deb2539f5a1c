#include "web/SocketConnector.h"

namespace fotomanta {
namespace {

class SocketConnection : public Connection {
public:
    explicit SocketConnection(Socket socket) : m_socket(std::move(socket)) {}

    void Send(std::span<const std::uint8_t> bytes) override { m_socket.SendAll(bytes); }
    std::size_t Read(std::span<std::uint8_t> room) override { return m_socket.Receive(room); }
    bool WaitReadable(std::chrono::milliseconds timeout) override { return m_socket.WaitReadable(timeout); }

private:
    Socket m_socket;
};

}  // namespace

std::unique_ptr<Connection> SocketConnector::Open(const std::string& host, std::uint16_t port) {
    return std::make_unique<SocketConnection>(m_dialer.Connect(host, port));
}

}  // namespace fotomanta
