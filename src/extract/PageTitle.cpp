#include "extract/PageTitle.h"

#include <algorithm>
#include <array>

#include "common/AsciiCase.h"
#include "extract/GalleryText.h"
#include "extract/PlainText.h"

namespace fotomanta {
namespace {

// The names the shop's pages put behind an item's title, longest first where one ends another.
constexpr std::array<std::u16string_view, 10> kShopNames{
    u"tmall.com天猫", u"tmall.hk天猫国际", u"天猫tmall.com", u"天猫tmall.hk", u"天猫国际",
    u"天猫",          u"淘宝网",           u"淘宝",          u"taobao.com",   u"阿里巴巴"};

// What stands between a title and the shop's name.
constexpr bool IsSeparator(char16_t c) {
    return c == u'-' || c == u'_' || c == u'|' || c == 0x2013 || c == 0x2014 || c == 0xFF0D;
}

}  // namespace

std::u16string TitleText(std::u16string_view pageText, const ElementSpan& title) {
    if (title.content >= title.end || title.end > pageText.size())
        return {};
    return PlainText(pageText.substr(title.content, title.end - title.content));
}

std::u16string WithoutShopName(std::u16string_view title) {
    for (const std::u16string_view name : kShopNames) {
        if (!EndsWithIgnoringAsciiCase(title, name))
            continue;
        std::size_t end = title.size() - name.size();
        while (end > 0 && title[end - 1] == u' ')
            --end;
        if (end == 0 || !IsSeparator(title[end - 1]))
            continue;
        --end;
        while (end > 0 && title[end - 1] == u' ')
            --end;
        // "-淘宝网" alone is the page of an item without a title.
        return std::u16string(title.substr(0, end));
    }
    return std::u16string(title);
}

}  // namespace fotomanta
