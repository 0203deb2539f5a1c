#include "web/HttpClient.h"

#include "web/HttpSession.h"
#include "web/PageTextDecoding.h"
#include "web/SocketConnector.h"

namespace fotomanta {

struct HttpClient::State {
    explicit State(std::unique_ptr<Connector> connector) : session(std::move(connector)) {}
    HttpSession session;
};

HttpClient::HttpClient() : HttpClient(std::make_unique<SocketConnector>()) {}

HttpClient::HttpClient(std::unique_ptr<Connector> connector)
    : m_state(std::make_unique<State>(std::move(connector))) {}

HttpClient::~HttpClient() = default;

std::u16string HttpClient::FetchPageText(const std::u16string& address) {
    ByteBuffer page;
    m_state->session.Fetch(address, page);
    return DecodePageText(page.Bytes(), m_state->session.ResponseCharset());
}

void HttpClient::FetchIntoBuffer(const std::u16string& address, ByteBuffer& buffer) {
    m_state->session.Fetch(address, buffer);
}

}  // namespace fotomanta
