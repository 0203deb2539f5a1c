#include "extract/SignInPage.h"

#include <array>
#include <optional>
#include <string>

#include "common/AsciiCase.h"
#include "extract/ClassNames.h"
#include "extract/GalleryText.h"
#include "extract/HtmlEntities.h"
#include "extract/HtmlTagReader.h"

namespace fotomanta {
namespace {

// Where the shop's sign-in forms post to.
constexpr std::array<std::u16string_view, 6> kSignInActions{u"login.taobao.com",    u"login.tmall.com",
                                                            u"login.m.taobao.com",  u"passport.alibaba.com",
                                                            u"/member/login.jhtml", u"/newlogin/login.do"};

// The addresses of the slider check ("punish" pages, behind the `_____tmd_____` path).
constexpr std::array<std::u16string_view, 2> kSliderAddresses{u"_____tmd_____", u"/punish"};

// The slider's own boxes.
constexpr std::array<std::u16string_view, 3> kSliderClasses{u"nc-container", u"nc_wrapper", u"nc_scale"};

template <std::size_t N>
bool ContainsAny(std::u16string_view text, const std::array<std::u16string_view, N>& needles) {
    for (const std::u16string_view needle : needles) {
        for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
            if (EqualsIgnoringAsciiCase(text.substr(at, needle.size()), needle))
                return true;
        }
    }
    return false;
}

bool IsSignInForm(const HtmlTag& tag) {
    const auto action = tag.Attribute(u"action");
    return tag.Is(u"form") && action && ContainsAny(DecodeHtmlEntities(*action), kSignInActions);
}

bool IsPasswordField(const HtmlTag& tag) {
    const auto type = tag.Attribute(u"type");
    return tag.Is(u"input") && type && EqualsIgnoringAsciiCase(*type, u"password");
}

bool IsSliderBox(const HtmlTag& tag) {
    if (const auto id = tag.Attribute(u"id"); id && (*id == u"nocaptcha" || id->starts_with(u"nc_1_")))
        return true;
    for (const std::u16string_view name : kSliderClasses) {
        if (HasClassName(tag, name))
            return true;
    }
    return false;
}

bool LoadsSliderCheck(const HtmlTag& tag) {
    std::optional<std::u16string_view> address;
    if (tag.Is(u"script") || tag.Is(u"iframe"))
        address = tag.Attribute(u"src");
    else if (tag.Is(u"form"))
        address = tag.Attribute(u"action");
    return address && ContainsAny(DecodeHtmlEntities(*address), kSliderAddresses);
}

}  // namespace

bool IsSignInPage(std::u16string_view pageText, std::u16string_view title) {
    if (title.find(u"验证码拦截") != std::u16string_view::npos)
        return true;
    HtmlTagReader reader(pageText);
    HtmlTag tag;
    while (reader.Next(tag)) {
        if (tag.closing)
            continue;
        if (IsSignInForm(tag) || IsPasswordField(tag) || IsSliderBox(tag) || LoadsSliderCheck(tag))
            return true;
    }
    return false;
}

}  // namespace fotomanta
