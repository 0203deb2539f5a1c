#include "extract/ShopAddress.h"

#include <algorithm>

#include "common/AsciiCase.h"
#include "extract/HttpAddress.h"
#include "extract/ItemScriptFacts.h"

namespace fotomanta {
namespace {

// The host of an absolute address, in lower case; empty when it has none.
std::u16string HostOf(std::u16string_view address) {
    const auto absolute = AbsoluteHttpAddress(address, u"https:");
    if (!absolute)
        return {};
    std::u16string_view rest = *absolute;
    rest.remove_prefix(rest.find(u"//") + 2);
    rest = rest.substr(0, rest.find_first_of(u"/?#"));
    if (const std::size_t at = rest.rfind(u'@'); at != std::u16string_view::npos)
        rest.remove_prefix(at + 1);
    rest = rest.substr(0, rest.find(u':'));
    std::u16string host(rest);
    std::ranges::transform(host, host.begin(), LowerAscii<char16_t>);
    return host;
}

// True when `host` is `domain` or a host inside it.
bool IsWithin(std::u16string_view host, std::u16string_view domain) {
    return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                              host[host.size() - domain.size() - 1] == u'.');
}

// True for aliexpress.<one label> and the hosts inside it (www.aliexpress.com, he.aliexpress.com,
// aliexpress.ru, aliexpress.us).
bool IsAliExpressHost(std::u16string_view host) {
    const std::size_t lastDot = host.rfind(u'.');
    if (lastDot == std::u16string_view::npos || lastDot + 1 == host.size())
        return false;
    const std::u16string_view site = host.substr(0, lastDot);
    return IsWithin(site, u"aliexpress");
}

}  // namespace

Shop ShopOfAddress(std::u16string_view address) {
    const std::u16string host = HostOf(address);
    if (host.empty())
        return Shop::Unknown;
    if (IsWithin(host, u"taobao.com"))
        return Shop::Taobao;
    if (IsWithin(host, u"tmall.com") || IsWithin(host, u"tmall.hk"))
        return Shop::Tmall;
    if (IsWithin(host, u"1688.com"))
        return Shop::Alibaba1688;
    if (IsAliExpressHost(host))
        return Shop::AliExpress;
    return Shop::Unknown;
}

std::u16string ItemIdOfItemPath(std::u16string_view address) {
    address = address.substr(0, address.find_first_of(u"?#"));
    if (!address.ends_with(u".html"))
        return {};
    address.remove_suffix(5);
    const std::size_t slash = address.rfind(u'/');
    const std::u16string_view name = slash == std::u16string_view::npos ? address : address.substr(slash + 1);
    return IsItemId(name) ? std::u16string(name) : std::u16string();
}

}  // namespace fotomanta
