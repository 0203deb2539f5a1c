#include "web/HttpClient.h"

#include <optional>

#include "web/FetchMany.h"
#include "web/HttpSession.h"
#include "web/PageTextDecoding.h"
#include "web/SocketConnector.h"
#include "web/TlsConnector.h"

namespace fotomanta {
namespace {

std::shared_ptr<TlsConnector> SecureConnectorFor(const ClientSettings& settings, const Dialer& dialer) {
    if (!settings.allowHttps)
        return nullptr;
    return std::make_shared<TlsConnector>(settings.extraAuthorityFile, dialer);
}

// The client's TLS connector as its session opens connections, shared with its fetch-many.
class SharedConnector : public Connector {
public:
    explicit SharedConnector(std::shared_ptr<TlsConnector> connector) : m_connector(std::move(connector)) {}
    std::unique_ptr<Connection> Open(const std::string& host, std::uint16_t port) override {
        return m_connector->Open(host, port);
    }

private:
    std::shared_ptr<TlsConnector> m_connector;
};

std::unique_ptr<Connector> Shared(const std::shared_ptr<TlsConnector>& connector) {
    if (!connector)
        return nullptr;
    return std::make_unique<SharedConnector>(connector);
}

}  // namespace

struct HttpClient::State {
    explicit State(std::unique_ptr<Connector> connector) : session(std::move(connector)) {}
    explicit State(const ClientSettings& given) : State(given, Dialer(given)) {}
    State(const ClientSettings& givenSettings, const Dialer& dialer)
        : settings(givenSettings),
          tls(SecureConnectorFor(givenSettings, dialer)),
          session(std::make_unique<SocketConnector>(dialer), Shared(tls), givenSettings.userAgent) {}
    std::optional<ClientSettings> settings;  // none for the designed client
    std::shared_ptr<TlsConnector> tls;
    HttpSession session;
    KeptConnections kept;  // of the last fetch-many
};

HttpClient::HttpClient() : HttpClient(std::make_unique<SocketConnector>()) {}

HttpClient::HttpClient(std::unique_ptr<Connector> connector)
    : m_state(std::make_unique<State>(std::move(connector))) {}

HttpClient::HttpClient(const ClientSettings& settings) : m_state(std::make_unique<State>(settings)) {}

HttpClient::~HttpClient() = default;

std::u16string HttpClient::FetchPageText(const std::u16string& address) {
    ByteBuffer page;
    m_state->session.Fetch(address, page);
    return DecodePageText(page.Bytes(), m_state->session.ResponseCharset());
}

void HttpClient::FetchIntoBuffer(const std::u16string& address, ByteBuffer& buffer,
                                 std::int64_t mostBodyBytes) {
    m_state->session.Fetch(address, buffer, mostBodyBytes);
}

void HttpClient::FetchMany(const std::vector<std::u16string>& addresses, const FetchHooks& hooks) {
    fotomanta::FetchMany(m_state->settings ? &*m_state->settings : nullptr, m_state->tls.get(),
                         m_state->session, m_state->kept, addresses, hooks);
}

bool HttpClient::FetchesInTurn() const {
    return !m_state->settings || m_state->settings->parallelMax == 1;
}

const std::string& HttpClient::ResponseCharset() const {
    return m_state->session.ResponseCharset();
}

const Address& HttpClient::CurrentAddress() const {
    return m_state->session.CurrentAddress();
}

}  // namespace fotomanta
