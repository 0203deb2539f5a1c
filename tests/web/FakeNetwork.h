#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/Error.h"
#include "platform/SocketFailure.h"
#include "web/Connector.h"
#include "web/InMemoryByteSource.h"

namespace fotomanta::test {

// What a scripted server sends for one request, and how it goes on after the answer.
struct Exchange {
    std::string answer;
    InMemoryByteSource::Ending then =
        InMemoryByteSource::Ending::Silent;  // Silent: keeps the connection open
    bool sendFails = false;                  // the peer has gone: sending the request fails with a reset
};

// In-memory connections for the client: each Open takes the next scripted connection, each
// request sent on it releases its next answer; after the last one the peer closes. Records what
// was opened and every request handed to a send.
class FakeNetwork {
public:
    struct Opened {
        std::string host;
        std::uint16_t port;
    };
    struct Request {
        std::size_t connection;
        std::string head;
    };

    // Adds a connection that answers its requests with `exchanges`, in order.
    void AddConnection(std::vector<Exchange> exchanges) { m_scripts.push_back(std::move(exchanges)); }

    // A connector for the client; the network must outlive it.
    std::unique_ptr<Connector> MakeConnector() { return std::make_unique<FakeConnector>(*this); }

    const std::vector<Opened>& OpenedConnections() const { return m_opened; }
    const std::vector<Request>& Requests() const { return m_requests; }

private:
    class FakeConnection : public Connection {
    public:
        FakeConnection(FakeNetwork& network, std::size_t index) : m_network(network), m_index(index) {}

        void Send(std::span<const std::uint8_t> bytes) override {
            m_network.m_requests.push_back({m_index, std::string(bytes.begin(), bytes.end())});
            auto& script = m_network.m_scripts.at(m_index);
            if (m_next < script.size() && script[m_next].sendFails) {
                ++m_next;
                m_source = std::make_unique<InMemoryByteSource>("", InMemoryByteSource::Ending::Reset);
                ThrowConnectionReset();
            }
            if (m_next < script.size()) {
                m_source =
                    std::make_unique<InMemoryByteSource>(script[m_next].answer, script[m_next].then, 7);
                ++m_next;
            } else {
                // Nothing more scripted: the server closes.
                m_source = std::make_unique<InMemoryByteSource>("");
            }
        }
        std::size_t Read(std::span<std::uint8_t> room) override {
            if (!m_source)
                throw std::logic_error("read before any request");
            return m_source->Read(room);
        }
        bool WaitReadable(std::chrono::milliseconds timeout) override {
            return m_source && m_source->WaitReadable(timeout);
        }

    private:
        FakeNetwork& m_network;
        std::size_t m_index;
        std::size_t m_next = 0;
        std::unique_ptr<InMemoryByteSource> m_source;
    };

    class FakeConnector : public Connector {
    public:
        explicit FakeConnector(FakeNetwork& network) : m_network(network) {}
        std::unique_ptr<Connection> Open(const std::string& host, std::uint16_t port) override {
            const std::size_t index = m_network.m_opened.size();
            if (index >= m_network.m_scripts.size())
                throw std::logic_error("no connection scripted for " + host);
            m_network.m_opened.push_back({host, port});
            return std::make_unique<FakeConnection>(m_network, index);
        }

    private:
        FakeNetwork& m_network;
    };

    std::vector<std::vector<Exchange>> m_scripts;
    std::vector<Opened> m_opened;
    std::vector<Request> m_requests;
};

}  // namespace fotomanta::test
