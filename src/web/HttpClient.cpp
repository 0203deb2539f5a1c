#include "web/HttpClient.h"

#include "web/HttpSession.h"
#include "web/PageTextDecoding.h"
#include "web/SocketConnector.h"
#include "web/TlsConnector.h"

namespace fotomanta {
namespace {

std::unique_ptr<Connector> SecureConnectorFor(const ClientSettings& settings, const Dialer& dialer) {
    if (!settings.allowHttps)
        return nullptr;
    return std::make_unique<TlsConnector>(settings.extraAuthorityFile, dialer);
}

}  // namespace

struct HttpClient::State {
    explicit State(std::unique_ptr<Connector> connector) : session(std::move(connector)) {}
    explicit State(const ClientSettings& settings) : State(settings, Dialer(settings)) {}
    State(const ClientSettings& settings, const Dialer& dialer)
        : session(std::make_unique<SocketConnector>(dialer), SecureConnectorFor(settings, dialer),
                  settings.userAgent) {}
    HttpSession session;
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

const std::string& HttpClient::ResponseCharset() const {
    return m_state->session.ResponseCharset();
}

const Address& HttpClient::CurrentAddress() const {
    return m_state->session.CurrentAddress();
}

}  // namespace fotomanta
