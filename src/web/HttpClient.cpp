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

// The client's TLS connector as its session opens connections, shared with its fetch-many; a
// companion client's goes through its own dialer.
class SharedConnector : public Connector {
public:
    SharedConnector(std::shared_ptr<TlsConnector> connector, std::optional<Dialer> dialer)
        : m_connector(std::move(connector)), m_dialer(std::move(dialer)) {}
    std::unique_ptr<Connection> Open(const std::string& host, std::uint16_t port) override {
        if (m_dialer)
            return m_connector->Open(host, port, false, *m_dialer);
        return m_connector->Open(host, port);
    }

private:
    std::shared_ptr<TlsConnector> m_connector;
    std::optional<Dialer> m_dialer;
};

std::unique_ptr<Connector> Shared(const std::shared_ptr<TlsConnector>& connector,
                                  std::optional<Dialer> dialer = std::nullopt) {
    if (!connector)
        return nullptr;
    return std::make_unique<SharedConnector>(connector, std::move(dialer));
}

ClientSettings WatchingInstead(ClientSettings settings, const CancelSignal* cancel) {
    settings.cancel = cancel;
    return settings;
}

}  // namespace

struct HttpClient::State {
    explicit State(std::unique_ptr<Connector> connector) : session(std::move(connector)) {}
    explicit State(const ClientSettings& given) : State(given, Dialer(given)) {}
    State(const ClientSettings& givenSettings, const Dialer& dialer)
        : settings(givenSettings),
          tls(SecureConnectorFor(givenSettings, dialer)),
          session(std::make_unique<SocketConnector>(dialer), Shared(tls), givenSettings.userAgent) {}
    // A companion of `sharing`'s state, watching `cancel`.
    State(const State& sharing, const CancelSignal* cancel)
        : State(WatchingInstead(*sharing.settings, cancel), sharing.tls) {}
    State(const ClientSettings& givenSettings, std::shared_ptr<TlsConnector> sharedTls)
        : settings(givenSettings),
          tls(std::move(sharedTls)),
          session(std::make_unique<SocketConnector>(Dialer(givenSettings)),
                  Shared(tls, Dialer(givenSettings)), givenSettings.userAgent) {}
    std::optional<ClientSettings> settings;  // none for the designed client
    std::shared_ptr<TlsConnector> tls;
    HttpSession session;
    KeptConnections kept;  // of the last fetch-many
};

HttpClient::HttpClient() : HttpClient(std::make_unique<SocketConnector>()) {}

HttpClient::HttpClient(std::unique_ptr<Connector> connector)
    : m_state(std::make_unique<State>(std::move(connector))) {}

HttpClient::HttpClient(const ClientSettings& settings) : m_state(std::make_unique<State>(settings)) {}

HttpClient::HttpClient(const HttpClient& sharing, const CancelSignal* cancel)
    : m_state(std::make_unique<State>(*sharing.m_state, cancel)) {}

HttpClient::~HttpClient() = default;

void HttpClient::TakeCookies(const HttpClient& other) {
    m_state->session.Cookies().TakeAll(other.m_state->session.Cookies());
}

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

void HttpClient::ConnectAhead(const std::u16string& address, const std::vector<std::u16string>& requests) {
    fotomanta::ConnectAhead(m_state->settings ? &*m_state->settings : nullptr, m_state->tls.get(),
                            m_state->session, m_state->kept, address, requests);
}

void HttpClient::FetchAhead(const std::vector<std::u16string>& addresses, const HttpClient& cookiesOf) {
    fotomanta::FetchAhead(m_state->kept, addresses, cookiesOf.m_state->session.Cookies());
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
