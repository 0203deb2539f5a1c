#pragma once

#include <string_view>

namespace fotomanta {

// True when `pageText` is the shop's sign-in page or its slider check rather than an item page:
// a form that posts to the shop's sign-in (login.taobao.com, login.tmall.com, …) or a password
// field; the slider's box (`#nocaptcha`, `nc_1_…`, `.nc-container`); the check's own address
// (`_____tmd_____`, `/punish`) as a script, frame or form; or the page's `title` 验证码拦截. Meant for a page
// in which no item gallery was found: an item page names the sign-in address too.
bool IsSignInPage(std::u16string_view pageText, std::u16string_view title);

}  // namespace fotomanta
