#include "web/CookieStore.h"

#include <gtest/gtest.h>

namespace fotomanta {
namespace {

using Clock = CookieStore::Clock;
using std::chrono::seconds;

// 2026-01-01 00:00:00 UTC, the arrival time of every answer below.
const Clock::time_point kNow = Clock::time_point{} + seconds(1767225600);

const CookieOrigin kShop{"item.taobao.com", "80", "/item/"};

struct JudgeCase {
    const char* name;
    std::vector<std::string> setCookie;
    std::vector<std::string> setCookie2;
    CookieOrigin origin;
    CookieOrigin request;
    std::string expected;  // the Cookie list of the request
    friend void PrintTo(const JudgeCase& c, std::ostream* os) { *os << c.name; }
};

class CookieJudgement : public testing::TestWithParam<JudgeCase> {};

TEST_P(CookieJudgement, AcceptsAndSendsByTheRfcs) {
    const JudgeCase& c = GetParam();
    CookieStore store;
    store.TakeFromAnswer(c.setCookie, c.setCookie2, c.origin, kNow);
    EXPECT_EQ(store.CookieList(c.request, kNow), c.expected);
}

const CookieOrigin kDeep{"a.b.taobao.com", "80", "/x/y/"};
const CookieOrigin kLoopback{"127.0.0.1", "8080", "/dir/"};
const CookieOrigin kOtherPort{"127.0.0.1", "8081", "/dir/"};

INSTANTIATE_TEST_SUITE_P(
    Domain, CookieJudgement,
    testing::Values(
        JudgeCase{"default_is_host_only", {"a=1"}, {}, kShop, kShop, "a=1"},
        JudgeCase{
            "host_only_not_sent_to_subdomain", {"a=1"}, {}, kShop, {"x.item.taobao.com", "80", "/item/"}, ""},
        JudgeCase{
            "host_only_compares_without_case", {"a=1"}, {}, {"Item.Taobao.COM", "80", "/"}, kShop, "a=1"},
        JudgeCase{"dotted_domain_accepted",
                  {"a=1; Domain=.taobao.com"},
                  {},
                  kShop,
                  {"img.taobao.com", "80", "/"},
                  "a=1"},
        JudgeCase{"domain_upper_case",
                  {"a=1; domain=.TAOBAO.com"},
                  {},
                  kShop,
                  {"img.taobao.com", "80", "/"},
                  "a=1"},
        JudgeCase{"domain_without_dot_rejected", {"a=1; Domain=taobao.com"}, {}, kShop, kShop, ""},
        JudgeCase{"domain_without_embedded_dot", {"a=1; Domain=.com"}, {}, kShop, kShop, ""},
        JudgeCase{"domain_not_matching_host", {"a=1; Domain=.tmall.com"}, {}, kShop, kShop, ""},
        JudgeCase{"host_minus_domain_has_dot", {"a=1; Domain=.taobao.com"}, {}, kDeep, kDeep, ""},
        JudgeCase{"domain_equal_to_host_with_dot", {"a=1; Domain=.item.taobao.com"}, {}, kShop, kShop, ""},
        JudgeCase{"empty_domain_rejected", {"a=1; Domain="}, {}, kShop, kShop, ""},
        JudgeCase{"ip_host_takes_no_domain", {"a=1; Domain=.0.0.1"}, {}, kLoopback, kLoopback, ""},
        JudgeCase{"dotted_domain_not_sent_to_other_site",
                  {"a=1; Domain=.taobao.com"},
                  {},
                  kShop,
                  {"taobao.com.evil.net", "80", "/"},
                  ""}),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Path, CookieJudgement,
    testing::Values(
        JudgeCase{"default_path_is_root", {"a=1"}, {}, kShop, {"item.taobao.com", "80", "/"}, "a=1"},
        JudgeCase{"path_prefix_of_directory", {"a=1; Path=/it"}, {}, kShop, kShop, "a=1"},
        JudgeCase{"path_equal_to_directory", {"a=1; Path=/item/"}, {}, kShop, kShop, "a=1"},
        JudgeCase{"path_not_prefix_rejected",
                  {"a=1; Path=/cart/"},
                  {},
                  kShop,
                  {"item.taobao.com", "80", "/cart/"},
                  ""},
        JudgeCase{"path_longer_than_directory",
                  {"a=1; Path=/item/x/"},
                  {},
                  kShop,
                  {"item.taobao.com", "80", "/item/x/"},
                  ""},
        JudgeCase{
            "path_not_sent_outside", {"a=1; Path=/item/"}, {}, kShop, {"item.taobao.com", "80", "/"}, ""},
        JudgeCase{"quoted_path", {"a=1; Path=\"/item\""}, {}, kShop, kShop, "a=1"},
        JudgeCase{"version1_path_rejected", {}, {"a=1; Version=1; Path=/cart"}, kShop, kShop, ""}),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Version, CookieJudgement,
    testing::Values(JudgeCase{"set_cookie2_without_version", {}, {"a=1"}, kShop, kShop, ""},
                    JudgeCase{"set_cookie2_with_version", {}, {"a=1; Version=1"}, kShop, kShop, "a=1"},
                    JudgeCase{"set_cookie2_quoted_version", {}, {"a=1; Version=\"1\""}, kShop, kShop, "a=1"},
                    JudgeCase{"set_cookie_needs_no_version", {"a=1"}, {}, kShop, kShop, "a=1"},
                    JudgeCase{"set_cookie2_domain_dot_supplied",
                              {},
                              {"a=1; Version=1; Domain=taobao.com"},
                              kShop,
                              {"img.taobao.com", "80", "/"},
                              "a=1"},
                    JudgeCase{"set_cookie2_host_minus_domain_has_dot",
                              {},
                              {"a=1; Version=1; Domain=.taobao.com"},
                              kDeep,
                              kDeep,
                              ""},
                    JudgeCase{"set_cookie2_overrides_set_cookie",
                              {"a=old; Path=/", "b=2"},
                              {"a=new; Version=1"},
                              kShop,
                              kShop,
                              "b=2; a=new"},
                    JudgeCase{"set_cookie2_rejected_still_overrides", {"a=old"}, {"a=new"}, kShop, kShop, ""},
                    JudgeCase{"dotless_host_local",
                              {},
                              {"a=1; Version=1; Domain=.local"},
                              {"intranet", "80", "/"},
                              {"intranet", "80", "/"},
                              "a=1"}),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Port, CookieJudgement,
    testing::Values(
        JudgeCase{"listed_port", {}, {"a=1; Version=1; Port=\"8080,8081\""}, kLoopback, kOtherPort, "a=1"},
        JudgeCase{"origin_port_not_listed", {}, {"a=1; Version=1; Port=\"8081\""}, kLoopback, kOtherPort, ""},
        JudgeCase{
            "request_port_not_listed", {}, {"a=1; Version=1; Port=\"8080, 9\""}, kLoopback, kOtherPort, ""},
        JudgeCase{"bare_port_is_origin_port", {}, {"a=1; Version=1; Port"}, kLoopback, kLoopback, "a=1"},
        JudgeCase{"bare_port_not_other_port", {}, {"a=1; Version=1; Port"}, kLoopback, kOtherPort, ""},
        JudgeCase{"no_port_any_port", {}, {"a=1; Version=1"}, kLoopback, kOtherPort, "a=1"},
        JudgeCase{"set_cookie_ignores_port", {"a=1; Port=\"1\""}, {}, kLoopback, kOtherPort, "a=1"}),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Values, CookieJudgement,
    testing::Values(
        JudgeCase{"secure_never_sent", {"a=1; Secure", "b=2"}, {}, kShop, kShop, "b=2"},
        JudgeCase{"empty_value_never_sent", {"a=", "b=2"}, {}, kShop, kShop, "b=2"},
        JudgeCase{"no_equals_dropped", {"lonely", "b=2"}, {}, kShop, kShop, "b=2"},
        JudgeCase{"attributes_not_sent", {"a=1; Path=/; Max-Age=60; Comment=x"}, {}, kShop, kShop, "a=1"},
        JudgeCase{"quoted_value_kept", {"a=\"x;y\"; Path=/"}, {}, kShop, kShop, "a=\"x;y\""},
        JudgeCase{"several_in_one_value", {"a=1, b=2; Path=/"}, {}, kShop, kShop, "a=1; b=2"},
        JudgeCase{"expires_comma_does_not_split",
                  {"a=1; expires=Sun, 06-Nov-2039 08:49:37 GMT, b=2"},
                  {},
                  kShop,
                  kShop,
                  "a=1; b=2"},
        JudgeCase{"value_spaces_trimmed", {" a = 1 ; Path=/"}, {}, kShop, kShop, "a=1"},
        // A bare CR can reach a header value; it must never reach the Cookie line of a request.
        JudgeCase{"cr_in_value_dropped", {"a=1\rX-Injected: 1", "b=2"}, {}, kShop, kShop, "b=2"},
        JudgeCase{"lf_in_value_dropped", {std::string("a=1\nX: 1"), "b=2"}, {}, kShop, kShop, "b=2"},
        JudgeCase{"nul_in_name_dropped", {std::string("a\0b=1", 5), "b=2"}, {}, kShop, kShop, "b=2"},
        JudgeCase{"del_in_value_dropped", {"a=1\x7f", "b=2"}, {}, kShop, kShop, "b=2"},
        JudgeCase{"control_in_set_cookie2_dropped", {}, {"a=1\r; Version=1"}, kShop, kShop, ""},
        JudgeCase{"tab_allowed", {"a=x\ty"}, {}, kShop, kShop, "a=x\ty"}),
    [](const auto& p) { return std::string(p.param.name); });

struct ExpiryCase {
    const char* name;
    std::string setCookie;
    seconds later;  // when the next request goes out, after the answer
    bool sent;
    friend void PrintTo(const ExpiryCase& c, std::ostream* os) { *os << c.name; }
};

class CookieExpiry : public testing::TestWithParam<ExpiryCase> {};

TEST_P(CookieExpiry, RemovedOnceExpired) {
    const ExpiryCase& c = GetParam();
    CookieStore store;
    store.TakeFromAnswer({c.setCookie}, {}, kShop, kNow);
    EXPECT_EQ(store.CookieList(kShop, kNow + c.later), c.sent ? "a=1" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CookieExpiry,
    testing::Values(
        ExpiryCase{"session_cookie", "a=1", seconds(1'000'000'000), true},
        ExpiryCase{"expires_future", "a=1; Expires=Wed, 01 Jan 2031 00:00:00 GMT", seconds(0), true},
        ExpiryCase{"expires_past", "a=1; Expires=Thu, 01 Jan 2015 00:00:00 GMT", seconds(0), false},
        ExpiryCase{"expires_reached", "a=1; Expires=Thu, 01 Jan 2026 00:01:00 GMT", seconds(60), false},
        ExpiryCase{"expires_unreadable", "a=1; Expires=soon", seconds(0), false},
        ExpiryCase{"expires_empty", "a=1; Expires=", seconds(0), false},
        ExpiryCase{"max_age_running", "a=1; Max-Age=60", seconds(59), true},
        ExpiryCase{"max_age_over", "a=1; Max-Age=60", seconds(60), false},
        ExpiryCase{"max_age_zero", "a=1; Max-Age=0", seconds(0), false},
        ExpiryCase{"max_age_negative", "a=1; Max-Age=-5", seconds(0), false},
        ExpiryCase{"max_age_huge", "a=1; Max-Age=99999999999999999999", seconds(1'000'000'000), true},
        ExpiryCase{"max_age_unreadable_ignored", "a=1; Max-Age=soon", seconds(1'000'000), true},
        ExpiryCase{"expires_before_max_age", "a=1; Max-Age=60; Expires=Thu, 01 Jan 2015 00:00:00 GMT",
                   seconds(0), false},
        ExpiryCase{"far_future_year", "a=1; Expires=Fri, 31 Dec 9999 23:59:59 GMT", seconds(0), true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CookieStore, ReplacesInPlaceByDomainAndName) {
    CookieStore store;
    store.TakeFromAnswer({"a=1", "b=2", "c=3"}, {}, kShop, kNow);
    // Path is not part of the key: the same name and domain with another path replaces too.
    store.TakeFromAnswer({"b=new; Path=/item/"}, {}, kShop, kNow);
    EXPECT_EQ(store.CookieList(kShop, kNow), "a=1; b=new; c=3");
    EXPECT_EQ(store.CookieList({"item.taobao.com", "80", "/"}, kNow), "a=1; c=3");
}

TEST(CookieStore, SameNameOnAnotherDomainIsAnotherCookie) {
    CookieStore store;
    store.TakeFromAnswer({"a=host"}, {}, kShop, kNow);
    store.TakeFromAnswer({"a=wide; Domain=.taobao.com"}, {}, kShop, kNow);
    EXPECT_EQ(store.CookieList(kShop, kNow), "a=host; a=wide");
}

TEST(CookieStore, ExpiredOrUnreadableReplacementRemovesTheStoredCookie) {
    for (const char* removal :
         {"a=x; Max-Age=0", "a=x; Expires=garbage", "a=x; Expires=Thu, 01 Jan 1970 00:00:00 GMT"}) {
        SCOPED_TRACE(removal);
        CookieStore store;
        store.TakeFromAnswer({"a=1", "b=2"}, {}, kShop, kNow);
        store.TakeFromAnswer({removal}, {}, kShop, kNow);
        EXPECT_EQ(store.CookieList(kShop, kNow), "b=2");
        // Once removed, a new cookie of the name goes to the end of the list.
        store.TakeFromAnswer({"a=3"}, {}, kShop, kNow);
        EXPECT_EQ(store.CookieList(kShop, kNow), "b=2; a=3");
    }
}

TEST(CookieStore, EmptyValueReplacesButIsNotSent) {
    CookieStore store;
    store.TakeFromAnswer({"a=1", "b=2"}, {}, kShop, kNow);
    store.TakeFromAnswer({"a="}, {}, kShop, kNow);
    EXPECT_EQ(store.CookieList(kShop, kNow), "b=2");
}

TEST(CookieStore, TakeAllAddsNewCookiesAndReplacesThoseOfTheSameDomainAndNameInPlace) {
    const CookieOrigin wide{"img.taobao.com", "80", "/"};
    struct Case {
        const char* name;
        std::vector<std::string> mine;    // this store's, from one answer of kShop
        std::vector<std::string> theirs;  // the other store's, from one answer of kShop
        std::string sent;                 // the Cookie list for kShop afterwards
        std::string sentWide;             // for another host of the domain
    };
    const Case cases[] = {
        {"new ones go last, in their order", {"a=1", "b=2"}, {"d=4", "c=3"}, "a=1; b=2; d=4; c=3", ""},
        {"same domain and name: replaced in place", {"a=1", "b=2", "c=3"}, {"b=new"}, "a=1; b=new; c=3", ""},
        {"into an empty store", {}, {"b=2", "a=1"}, "b=2; a=1", ""},
        {"from an empty store", {"a=1"}, {}, "a=1", ""},
        {"same name on another domain: both kept",
         {"a=host"},
         {"a=wide; Domain=.taobao.com"},
         "a=host; a=wide",
         "a=wide"},
        // An expired one replaces the stored one and then goes, as from an answer.
        {"an expired one removes", {"a=1", "b=2"}, {"a=x; Max-Age=0"}, "b=2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CookieStore mine;
        CookieStore theirs;
        mine.TakeFromAnswer(c.mine, {}, kShop, kNow);
        theirs.TakeFromAnswer(c.theirs, {}, kShop, kNow);
        mine.TakeAll(theirs);
        EXPECT_EQ(mine.CookieList(kShop, kNow), c.sent);
        EXPECT_EQ(mine.CookieList(wide, kNow), c.sentWide);
        // The other store is left as it was.
        CookieStore fresh;
        fresh.TakeFromAnswer(c.theirs, {}, kShop, kNow);
        EXPECT_EQ(theirs.CookieList(kShop, kNow), fresh.CookieList(kShop, kNow));
    }
}

TEST(CookieStore, TakeAllLeavesACookieOfALaterAnswerInPlaceOfAnOlderCopy) {
    struct Case {
        const char* name;
        bool theirsAnew;  // the other store's own answer sets a again, after this store's
        std::string sent;
    };
    const Case cases[] = {
        {"their copy of a=1 leaves the later a=2", false, "a=2; b=1; c=3"},
        {"their own later a=3 replaces a=2", true, "a=3; b=1; c=3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CookieStore mine;
        CookieStore theirs;
        mine.TakeFromAnswer({"a=1", "b=1"}, {}, kShop, kNow);
        theirs.TakeAll(mine);
        theirs.TakeFromAnswer({"c=3"}, {}, kShop, kNow);
        mine.TakeFromAnswer({"a=2"}, {}, kShop, kNow);
        if (c.theirsAnew)
            theirs.TakeFromAnswer({"a=3"}, {}, kShop, kNow);
        mine.TakeAll(theirs);
        EXPECT_EQ(mine.CookieList(kShop, kNow), c.sent);
    }
}

}  // namespace
}  // namespace fotomanta
