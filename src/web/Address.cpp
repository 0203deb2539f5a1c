#include "web/Address.h"

#include <algorithm>
#include <vector>

#include "common/AsciiCase.h"
#include "common/Error.h"
#include "web/AsciiText.h"

namespace fotomanta {
namespace {

void SplitPath(std::u16string_view path, bool absolute, Address& address) {
    const auto lastSlash = path.rfind(u'/');
    if (lastSlash == std::u16string_view::npos) {
        // A relative address without "/" keeps the current directory, so its own stays empty.
        address.directory = absolute ? u"/" : u"";
        address.document = path;
    } else {
        address.directory = path.substr(0, lastSlash + 1);
        address.document = path.substr(lastSlash + 1);
    }
    if (const auto hash = address.document.find(u'#'); hash != std::u16string::npos)
        address.document.resize(hash);
}

void SplitAuthority(std::u16string_view authority, Address& address) {
    // User information in front of "@" is never sent.
    if (const auto at = authority.rfind(u'@'); at != std::u16string_view::npos)
        authority.remove_prefix(at + 1);
    std::size_t hostEnd = 0;
    if (!authority.empty() && authority.front() == u'[') {
        // An IPv6 literal holds colons of its own; its port follows the closing bracket.
        const auto close = authority.find(u']');
        hostEnd = close == std::u16string_view::npos ? authority.size() : close + 1;
    }
    const auto colon = authority.find(u':', hostEnd);
    address.host = authority.substr(0, colon);
    if (colon != std::u16string_view::npos)
        address.port = authority.substr(colon + 1);
}

// Drops a ".." segment together with the segment before it and collapses runs of "/".
std::u16string NormalizeDirectory(std::u16string_view directory) {
    std::vector<std::u16string_view> segments;
    std::size_t start = 0;
    while (start <= directory.size()) {
        auto end = directory.find(u'/', start);
        if (end == std::u16string_view::npos)
            end = directory.size();
        const auto segment = directory.substr(start, end - start);
        if (segment == u"..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty()) {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::u16string result = !directory.empty() && directory.front() == u'/' ? u"/" : u"";
    for (const auto segment : segments) {
        result += segment;
        result += u'/';
    }
    return result;
}

}  // namespace

Address ParseAddress(std::u16string_view text) {
    std::u16string address(text);
    std::ranges::replace(address, u'\\', u'/');
    std::u16string_view rest = address;

    Address parts;
    // A "://" makes the address absolute only where it can end a scheme: in front of every "/" and
    // "?". Behind them it is data, as in "/login?next=http://shop/", and the address stays relative.
    const auto schemeEnd = rest.find(u"://");
    const bool absolute = schemeEnd != std::u16string_view::npos &&
                          rest.substr(0, schemeEnd).find_first_of(u"/?") == std::u16string_view::npos;
    if (absolute) {
        parts.scheme = rest.substr(0, schemeEnd);
        rest.remove_prefix(schemeEnd + 3);
    }
    if (const auto question = rest.find(u'?'); question != std::u16string_view::npos) {
        parts.query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    if (absolute) {
        const auto slash = std::min(rest.find(u'/'), rest.size());
        SplitAuthority(rest.substr(0, slash), parts);
        rest.remove_prefix(slash);
    }
    SplitPath(rest, absolute, parts);
    return parts;
}

Address ResolveAgainst(std::u16string_view text, const Address& current) {
    const Address own = ParseAddress(text);
    Address resolved;
    resolved.document = own.document;
    resolved.query = own.query;
    if (!own.directory.empty() && own.directory.front() == u'/') {
        resolved.directory = own.directory;
    } else {
        resolved.directory = NormalizeDirectory(current.directory + own.directory);
    }
    resolved.host = own.host.empty() ? current.host : own.host;
    if (!own.scheme.empty()) {
        resolved.scheme = own.scheme;
    } else {
        resolved.scheme = EqualsIgnoringAsciiCase(current.scheme, u"https") ? u"https" : u"http";
    }
    if (!own.port.empty()) {
        resolved.port = own.port;
    } else if (EqualsIgnoringAsciiCase(own.scheme, u"http")) {
        resolved.port = u"80";
    } else if (EqualsIgnoringAsciiCase(own.scheme, u"https")) {
        resolved.port = u"443";
    } else {
        resolved.port = current.port;
    }
    if (resolved.port.empty())
        throw Error(u"Unknown Protocol");
    return resolved;
}

}  // namespace fotomanta
