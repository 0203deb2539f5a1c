// Cookies, header folding and page charsets of the client, over real sockets against the scripted
// server on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>

#include "common/Error.h"
#include "common/Utf.h"
#include "support/ScriptedServer.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

using test::Reply;
using test::ScriptedServer;

std::u16string U16(std::string_view text) {
    return Utf8ToUtf16(text);
}

std::string Answer(std::string_view statusLine, std::string_view headers, std::string_view body = "") {
    return std::string(statusLine) + "\r\n" + std::string(headers) +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

std::string Ok(std::string_view body, std::string_view headers = "") {
    return Answer("HTTP/1.1 200 OK", headers, body);
}

// The value of the Cookie header in a request head, its continuation lines included; npos-safe.
std::string CookieHeaderOf(const std::string& head) {
    const std::size_t start = head.find("\r\nCookie: ");
    if (start == std::string::npos)
        return "(none)";
    std::size_t end = start + 2;
    do {
        end = head.find("\r\n", end) + 2;
    } while (head[end] == ' ');
    return head.substr(start + 2, end - start - 4);
}

std::string Picture(const ScriptedServer& server, std::string_view path) {
    return "http://img@127.0.0.1:" + std::to_string(server.Port()) + std::string(path);
}

TEST(HttpClientCookies, RedirectAnswerCookiesGoWithTheRedirectedRequest) {
    ScriptedServer server(ScriptedServer::Replies({
        {Answer("HTTP/1.1 302 Found", "Location: /shop/item.htm\r\nSet-Cookie: s=1; Path=/\r\n")},
        {Ok("done")},
    }));
    // The first answer also sets a Set-cookie2 cookie limited to this port.
    ScriptedServer server2(ScriptedServer::Replies({
        {Answer("HTTP/1.1 301 Moved",
                "Location: /b/\r\nSet-Cookie2: t=2; Version=1; Port=\"1,2\"\r\n"
                "Set-Cookie2: u=3; Version=1; Port\r\nSet-Cookie: u=old\r\n")},
        {Ok("done")},
    }));
    HttpClient client;
    EXPECT_EQ(client.FetchPageText(U16(server.Url("/start"))), u"done");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].head.find("Cookie"), std::string::npos);
    EXPECT_NE(requests[1].head.find("\r\nCookie: s=1\r\nCookie2: $Version=\"1\"\r\n\r\n"), std::string::npos)
        << requests[1].head;

    // The 127.0.0.1 cookie s=1 goes to the second server too: cookies do not care for ports
    // unless a Set-cookie2 lists them. t=2 is dropped (port not listed), u=old gives way to u=3.
    EXPECT_EQ(client.FetchPageText(U16(server2.Url("/a/"))), u"done");
    requests = server2.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(CookieHeaderOf(requests[0].head), "Cookie: s=1");
    EXPECT_EQ(CookieHeaderOf(requests[1].head), "Cookie: s=1; u=3");
    EXPECT_NE(requests[1].head.find("Cookie: s=1; u=3\r\nCookie2: $Version=\"1\"\r\n"), std::string::npos);
}

TEST(HttpClientCookies, CookiesOfEveryAnswerGoWithLaterOperations) {
    ScriptedServer server(ScriptedServer::Replies({
        {Answer("HTTP/1.1 404 Not Found", "Set-Cookie: err=1\r\n", "missing")},
        {"HTTP/1.1 100 Continue\r\nSet-Cookie: interim=2\r\n\r\n" +
         Ok("page", "Set-Cookie: page=3; Path=/item/\r\n")},
        {Ok("jpg", "Set-Cookie: gone=1; Max-Age=0\r\nSet-Cookie: err=; Secure\r\n")},
        {Ok("jpg")},
        {Ok("jpg")},
    }));
    HttpClient client;
    ByteBuffer buffer;
    EXPECT_THROW(client.FetchPageText(U16(server.Url("/item/a.htm"))), Error);
    EXPECT_EQ(client.FetchPageText(U16(server.Url("/item/b.htm"))), u"page");
    client.FetchIntoBuffer(U16(Picture(server, "/item/1.jpg")), buffer);
    client.FetchIntoBuffer(U16(Picture(server, "/item/2.jpg")), buffer);
    client.FetchIntoBuffer(U16(Picture(server, "/3.jpg")), buffer);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(CookieHeaderOf(requests[0].head), "(none)");
    EXPECT_EQ(CookieHeaderOf(requests[1].head), "Cookie: err=1");
    EXPECT_EQ(CookieHeaderOf(requests[2].head), "Cookie: err=1; interim=2; page=3");
    // err was replaced by an empty Secure cookie (never sent), gone expired on arrival.
    EXPECT_EQ(CookieHeaderOf(requests[3].head), "Cookie: interim=2; page=3");
    EXPECT_EQ(CookieHeaderOf(requests[4].head), "Cookie: interim=2");
}

TEST(HttpClientCookies, LongCookieLineIsFoldedOnTheWire) {
    std::string setCookies;
    std::string list;
    for (int i = 10; i < 70; ++i) {
        const std::string pair =
            "c" + std::to_string(i) + "=" + std::string(20, static_cast<char>('a' + i % 26));
        setCookies += "Set-Cookie: " + pair + "\r\n";
        list += (list.empty() ? "" : "; ") + pair;
    }
    ScriptedServer server(ScriptedServer::Replies({{Ok("one", setCookies)}, {Ok("two")}}));
    HttpClient client;
    client.FetchPageText(U16(server.Url("/")));
    client.FetchPageText(U16(server.Url("/")));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string folded = CookieHeaderOf(requests[1].head);
    // 60 pairs of 24 characters joined by "; ": the 39th pair's space is the last separator
    // before the 1025th character (position 1022), so the first line keeps 39 pairs and its ";".
    EXPECT_EQ(folded, "Cookie: " + list.substr(0, 1012) + ";\r\n " + list.substr(1014));
    EXPECT_EQ(folded.find("\r\n"), 1021u);
    EXPECT_NE(requests[1].head.find(folded + "\r\nCookie2: $Version=\"1\"\r\n\r\n"), std::string::npos);
}

const std::string kGbkPage = "<title>\xD6\xD0\xCE\xC4</title>";  // 中文 in GBK

struct CharsetCase {
    const char* name;
    std::string contentType;
    std::u16string text;
    friend void PrintTo(const CharsetCase& c, std::ostream* os) { *os << c.name; }
};

class HttpClientCharset : public testing::TestWithParam<CharsetCase> {};

TEST_P(HttpClientCharset, PageDecodedByTheAnswerCharset) {
    ScriptedServer server(
        ScriptedServer::Replies({{Ok(kGbkPage, "Content-Type: " + GetParam().contentType + "\r\n")}}));
    HttpClient client;
    EXPECT_EQ(client.FetchPageText(U16(server.Url("/item.htm"))), GetParam().text);
}

const std::u16string kDecoded = u"<title>\u4e2d\u6587</title>";
const std::u16string kLatin1 = u"<title>\u00D6\u00D0\u00CE\u00C4</title>";

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpClientCharset,
    testing::Values(CharsetCase{"gbk", "text/html; charset=GBK", kDecoded},
                    CharsetCase{"gbk_lower", "text/html;charset=gbk", kDecoded},
                    CharsetCase{"gbk_mixed_quoted", "text/html; Charset=\"GbK\"", kDecoded},
                    CharsetCase{"gb2312_quoted_with_parameter", "text/html; q=1; charset=\"gb2312\"",
                                kDecoded},
                    CharsetCase{"gb18030_as_latin1", "text/html; charset=GB18030", kLatin1},
                    CharsetCase{"none_as_latin1", "text/html", kLatin1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(HttpClientCharset, CharsetCarriesOverFromEarlierAnswers) {
    ScriptedServer server(ScriptedServer::Replies({
        {Ok("jpg", "Content-Type: image/jpeg; charset=GBK\r\n")},
        {Ok(kGbkPage, "Content-Type: text/html\r\n")},
        {Answer("HTTP/1.1 302 Found", "Location: /page\r\nContent-Type: text/html; charset=ISO-8859-1\r\n")},
        {Ok(kGbkPage, "Content-Type: text/html; charset=\r\n")},
        {Answer("HTTP/1.1 404 Not Found", "Content-Type: text/html; charset=gbk\r\n")},
        {Ok(kGbkPage)},
    }));
    HttpClient client;
    ByteBuffer buffer;
    client.FetchIntoBuffer(U16(Picture(server, "/1.jpg")), buffer);
    EXPECT_EQ(client.FetchPageText(U16(server.Url("/page"))), kDecoded);  // from the picture answer
    EXPECT_EQ(client.FetchPageText(U16(server.Url("/moved"))), kLatin1);  // from the redirect answer
    EXPECT_THROW(client.FetchPageText(U16(server.Url("/missing"))), Error);
    EXPECT_EQ(client.FetchPageText(U16(server.Url("/page"))), kDecoded);  // from the error answer
}

}  // namespace
}  // namespace fotomanta
