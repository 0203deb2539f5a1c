#include "web/RequestHead.h"

#include "common/AsciiCase.h"
#include "common/Utf.h"
#include "web/HeaderFolding.h"

namespace fotomanta {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

void AppendHeader(std::string& head, std::string_view name, std::string_view value) {
    std::string line(name);
    line += ": ";
    line += value;
    head += FoldHeaderLine(line);
    head += kLineEnd;
}

}  // namespace

std::string ToRequestAscii(std::u16string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string wire;
    wire.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x20 || c == 0x7F) {
            // Addresses come from pages and servers; a raw CR or LF would split the request.
            wire += '%';
            wire += kHex[c >> 4];
            wire += kHex[c & 0xF];
        } else if (c < 0x80) {
            wire += static_cast<char>(c);
        } else {
            // One "?" per character: a surrogate pair is one character.
            if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
                ++i;
            wire += '?';
        }
    }
    return wire;
}

std::string RequestTarget(const Address& address) {
    std::string target = ToRequestAscii(address.directory) + ToRequestAscii(address.document);
    if (!address.query.empty()) {
        target += '?';
        target += ToRequestAscii(address.query);
    }
    return target;
}

std::string HostHeaderValue(const Address& address) {
    const std::u16string_view defaultPort =
        EqualsIgnoringAsciiCase(address.scheme, u"https") ? u"443" : u"80";
    if (address.port == defaultPort)
        return ToRequestAscii(address.host);
    return ToRequestAscii(address.host) + ":" + ToRequestAscii(address.port);
}

std::string BuildRequestHead(const Address& address, std::string_view cookieList,
                             std::string_view userAgent) {
    std::string head = "GET " + RequestTarget(address) + " HTTP/1.1";
    head += kLineEnd;
    // The header set is fixed and the same on every request, so every server sees the same client.
    // Its Content-Type describes no body: a GET carries none, so no Content-Length goes with it,
    // and a server reads the request head alone.
    AppendHeader(head, "Content-Type", "text/html");
    AppendHeader(head, "Host", HostHeaderValue(address));
    AppendHeader(head, "Accept", "text/html, */*");
    AppendHeader(head, "Accept-Encoding", "identity");
    AppendHeader(head, "User-Agent", userAgent.empty() ? kDesignedUserAgent : userAgent);
    if (!cookieList.empty()) {
        AppendHeader(head, "Cookie", cookieList);
        // RFC 2965, section 3.3.4: tell the server that this client understands Set-Cookie2.
        AppendHeader(head, "Cookie2", "$Version=\"1\"");
    }
    head += kLineEnd;
    return head;
}

}  // namespace fotomanta
