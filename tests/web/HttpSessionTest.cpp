// Decisions on answers, delivery into the buffer and connection reuse, over in-memory connections.
#include "web/HttpSession.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "FakeNetwork.h"
#include "common/Error.h"
#include "support/Outcome.h"

namespace fotomanta {
namespace {

using test::Contents;
using test::Exchange;
using test::FakeNetwork;
using Ending = InMemoryByteSource::Ending;

constexpr char16_t kPage[] = u"http://shop.test/item/page.html";

std::string Ok(std::string_view body, std::string_view extraHeaders = "") {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           std::string(extraHeaders) + "\r\n" + std::string(body);
}

std::string Redirect(std::string_view location, std::string_view status = "302 Found") {
    return "HTTP/1.1 " + std::string(status) + "\r\nLocation: " + std::string(location) +
           "\r\nContent-Length: 6\r\n\r\nmoved!";
}

std::string RequestLine(const std::string& head) {
    return head.substr(0, head.find("\r\n"));
}

void Prepare(ByteBuffer& buffer, std::string_view content, std::int32_t position) {
    buffer.Write({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
    buffer.SetPosition(position);
}

// Runs one fetch and returns its failure message, empty on success.
std::string FetchFailure(HttpSession& session, const std::u16string& address, ByteBuffer& buffer) {
    try {
        session.Fetch(address, buffer);
    } catch (const Error& error) {
        return error.what();
    }
    return {};
}

struct DeliveryCase {
    const char* name;
    std::string earlier;  // buffer content on entry
    std::int32_t entryPosition;
    std::vector<Exchange> exchanges;  // on one connection
    std::string expectedContent;
    std::int32_t expectedPosition;
    std::string expectedFailure;
    std::size_t expectedRequests = 1;
};

void PrintTo(const DeliveryCase& c, std::ostream* out) {
    *out << c.name;
}

class DeliveryTest : public testing::TestWithParam<DeliveryCase> {};

TEST_P(DeliveryTest, LeavesTheBufferAsExpected) {
    const auto& c = GetParam();
    FakeNetwork network;
    network.AddConnection(c.exchanges);
    HttpSession session(network.MakeConnector());
    ByteBuffer buffer;
    Prepare(buffer, c.earlier, c.entryPosition);

    EXPECT_EQ(FetchFailure(session, kPage, buffer), c.expectedFailure);
    EXPECT_EQ(Contents(buffer), c.expectedContent);
    EXPECT_EQ(buffer.Size(), static_cast<std::int32_t>(c.expectedContent.size()));
    EXPECT_EQ(buffer.Position(), c.expectedPosition);
    EXPECT_EQ(network.Requests().size(), c.expectedRequests);
}

const std::string kEarlier = "EARLIER-PICTURE";  // 15 bytes

INSTANTIATE_TEST_SUITE_P(
    Answers, DeliveryTest,
    testing::Values(
        DeliveryCase{
            "content length over a longer earlier picture", kEarlier, 0, {{Ok("new")}}, "new", 3, ""},
        DeliveryCase{
            "content length from a later entry position", kEarlier, 4, {{Ok("new")}}, "EARLnew", 7, ""},
        DeliveryCase{"entry position behind the size: the gap reads as zeros",
                     "AB",
                     4,
                     {{Ok("new")}},
                     std::string("AB\0\0new", 7),
                     7,
                     ""},
        DeliveryCase{
            "chunked, sizes with extension and in upper case",
            kEarlier,
            0,
            {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n3;ext=1\r\nabc\r\nA \r\n0123456789\r\n"
              "0\r\nTrailer: x\r\n\r\n"}},
            "abc0123456789",
            13,
            ""},
        DeliveryCase{"until the server closes",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 200 OK\r\n\r\nto the end", Ending::Close}},
                     "to the end",
                     10,
                     ""},
        DeliveryCase{"until close with nothing cuts the earlier picture",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 200 OK\r\n\r\n", Ending::Close}},
                     "",
                     0,
                     ""},
        DeliveryCase{"content length 0 leaves the buffer untouched",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}},
                     kEarlier,
                     0,
                     ""},
        DeliveryCase{"204 without a body leaves the buffer untouched",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 204 No Content\r\n\r\n"}},
                     kEarlier,
                     0,
                     ""},
        DeliveryCase{"204 with a body drops it",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 204 No Content\r\nContent-Length: 4\r\n\r\nbody"}},
                     kEarlier,
                     0,
                     ""},
        DeliveryCase{"content length cut short keeps what came, no failure",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort", Ending::Close}},
                     "short",
                     5,
                     ""},
        DeliveryCase{
            "chunked cut short keeps what came and fails",
            kEarlier,
            0,
            {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n10\r\nxy", Ending::Close}},
            "abcxy",
            5,
            "Connection Closed Gracefully."},
        DeliveryCase{"a reset in the body keeps what came and fails",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 200 OK\r\n\r\npart", Ending::Reset}},
                     "part",
                     4,
                     "Socket Error # 10054\r\nConnection reset by peer."},
        DeliveryCase{"404 fails with its status line and delivers nothing",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot here!"}},
                     kEarlier,
                     0,
                     "HTTP/1.1 404 Not Found"},
        DeliveryCase{"304 is no redirect but a failure",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 304 Not Modified\r\nContent-Length: 0\r\n\r\n"}},
                     kEarlier,
                     0,
                     "HTTP/1.1 304 Not Modified"},
        DeliveryCase{"a status line without a number fails as it stands",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 OK\r\nContent-Length: 0\r\n\r\n"}},
                     kEarlier,
                     0,
                     "HTTP/1.1 OK"},
        DeliveryCase{"100 Continue is followed by the real answer",
                     "",
                     0,
                     {{"HTTP/1.1 100 Continue\r\n\r\n" + Ok("after")}},
                     "after",
                     5,
                     ""},
        DeliveryCase{"no status line at all",
                     kEarlier,
                     0,
                     {{"", Ending::Close}},
                     kEarlier,
                     0,
                     "Connection Closed Gracefully."},
        DeliveryCase{"half a status line",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 20", Ending::Close}},
                     kEarlier,
                     0,
                     "Connection Closed Gracefully."},
        DeliveryCase{"a header line longer than 16384 bytes",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 200 OK\r\nX: " + std::string(16384, 'a') + "\r\n\r\n"}},
                     kEarlier,
                     0,
                     "Max line length exceeded."},
        DeliveryCase{"a declared length beyond the 32-bit buffer fails before anything is written",
                     kEarlier,
                     4,
                     {{"HTTP/1.1 200 OK\r\nContent-Length: 2147483644\r\n\r\nabc"}},
                     "EARL",
                     4,
                     "Answer body too large for the byte buffer."},
        DeliveryCase{"a chunk size beyond 64 bits fails too",
                     "",
                     0,
                     {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1FFFFFFFFFFFFFFFFF\r\nabc"}},
                     "",
                     0,
                     "Answer body too large for the byte buffer."},
        DeliveryCase{"a huge declared length that fits reserves nothing it does not get",
                     "",
                     0,
                     {{"HTTP/1.1 200 OK\r\nContent-Length: 2147483000\r\n\r\nfive!", Ending::Close}},
                     "five!",
                     5,
                     ""},
        DeliveryCase{"a redirect resets the buffer to the entry position before the new body",
                     kEarlier,
                     4,
                     {{Redirect("/a/b.jpg")}, {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}},
                     "EARL",
                     4,
                     "",
                     2},
        DeliveryCase{"a 200 with a Location is followed",
                     "",
                     0,
                     {{Ok("skip", "Location: /next\r\n")}, {Ok("real")}},
                     "real",
                     4,
                     "",
                     2},
        DeliveryCase{
            "a 404 with a Location is followed",
            "",
            0,
            {{"HTTP/1.1 404 Not Found\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n"}, {Ok("real")}},
            "real",
            4,
            "",
            2},
        DeliveryCase{
            "a 304 with a Location is followed",
            "",
            0,
            {{"HTTP/1.1 304 Not Modified\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n"}, {Ok("real")}},
            "real",
            4,
            "",
            2},
        DeliveryCase{
            "a Location on an interim answer is no redirect",
            "",
            0,
            {{"HTTP/1.1 100 Continue\r\nLocation: /next\r\n\r\nHTTP/1.1 100 Continue\r\n\r\n" + Ok("after")}},
            "after",
            5,
            "",
            1},
        DeliveryCase{"the failure message is the status line exactly as sent",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 404 Not\rFound \t \r\nContent-Length: 0\r\n\r\n"}},
                     kEarlier,
                     0,
                     "HTTP/1.1 404 Not\rFound \t "},
        DeliveryCase{"bytes above 0x7F in the status line read as question marks",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 500 \xE9rror\nContent-Length: 0\n\n"}},
                     kEarlier,
                     0,
                     "HTTP/1.1 500 ?rror"},
        DeliveryCase{"a status line longer than 16384 bytes",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 200 " + std::string(16372, 'O') + "\n\n"}},
                     kEarlier,
                     0,
                     "Max line length exceeded."},
        DeliveryCase{"a close in the header keeps the lines read so far",
                     kEarlier,
                     4,
                     {{"HTTP/1.1 200 OK\r\nContent-Length: 9\r\nX-Cut: par", Ending::Close}},
                     "EARL",
                     4,
                     ""},
        DeliveryCase{"a close right behind the status line is a header-less success",
                     kEarlier,
                     4,
                     {{"HTTP/1.1 200 OK\r\n", Ending::Close}},
                     "EARL",
                     4,
                     ""},
        DeliveryCase{"a reset in a body of known length from a later entry position",
                     kEarlier,
                     4,
                     {{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\npart", Ending::Reset}},
                     "EARLpart",
                     8,
                     "Socket Error # 10054\r\nConnection reset by peer."},
        DeliveryCase{"chunked cut short from a later entry position",
                     kEarlier,
                     4,
                     {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", Ending::Close}},
                     "EARLabc",
                     7,
                     "Connection Closed Gracefully."},
        DeliveryCase{"a chunked body without chunks leaves the buffer untouched",
                     kEarlier,
                     4,
                     {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"}},
                     kEarlier,
                     4,
                     ""},
        DeliveryCase{"a redirect to a failure leaves the entry position and size",
                     kEarlier,
                     4,
                     {{Redirect("/gone")}, {"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone"}},
                     "EARL",
                     4,
                     "HTTP/1.1 404 Not Found",
                     2},
        // With nowhere to go, a 3xx is the final answer; following the empty text would fetch the
        // current directory fourteen times and end as a success without content.
        DeliveryCase{"a 302 without a Location fails with its status line",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 302 Found\r\nContent-Length: 6\r\n\r\nmoved!"}},
                     kEarlier,
                     0,
                     "HTTP/1.1 302 Found",
                     1},
        DeliveryCase{"a 301 with a blank Location fails with its status line",
                     kEarlier,
                     0,
                     {{"HTTP/1.1 301 Moved Permanently\r\nLocation:  \r\nContent-Length: 0\r\n\r\n"}},
                     kEarlier,
                     0,
                     "HTTP/1.1 301 Moved Permanently",
                     1},
        DeliveryCase{"a 201 with a Location is not followed",
                     "",
                     0,
                     {{"HTTP/1.1 201 Created\r\nLocation: /next\r\nContent-Length: 4\r\n\r\nmade"}},
                     "made",
                     4,
                     "",
                     1}),
    [](const testing::TestParamInfo<DeliveryCase>& param) {
        std::string name;
        for (const char* c = param.param.name; *c != 0; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(HttpSessionTest, RedirectLimitFollowsFourteenAndEndsOnTheFifteenthWithoutContent) {
    struct Case {
        const char* name;
        int redirects;
        std::string expectedContent;
        std::int32_t expectedSize;
    };
    const Case cases[] = {
        {"fourteen redirects, then the picture", 14, "EARLpicture", 11},
        {"fifteen redirects end as success without content", 15, "EARL", 4},
        {"more than fifteen stop at the fifteenth", 20, "EARL", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Exchange> exchanges;
        for (int i = 1; i <= c.redirects; ++i)
            exchanges.push_back({Redirect("/r" + std::to_string(i))});
        exchanges.push_back({Ok("picture")});
        FakeNetwork network;
        network.AddConnection(exchanges);
        HttpSession session(network.MakeConnector());
        ByteBuffer buffer;
        Prepare(buffer, kEarlier, 4);

        EXPECT_EQ(FetchFailure(session, kPage, buffer), "");
        EXPECT_EQ(network.Requests().size(), 15u);
        EXPECT_EQ(Contents(buffer), c.expectedContent);
        EXPECT_EQ(buffer.Size(), c.expectedSize);
        EXPECT_EQ(buffer.Position(), c.expectedSize);
        EXPECT_EQ(RequestLine(network.Requests().back().head), "GET /r14 HTTP/1.1");
    }
}

TEST(HttpSessionTest, RelativeRedirectKeepsHostPortAndDirectory) {
    FakeNetwork network;
    network.AddConnection({{Redirect("b.jpg")}, {Redirect("../c/d.jpg?x=1")}, {Ok("done")}});
    HttpSession session(network.MakeConnector());
    ByteBuffer buffer;
    session.Fetch(u"http://Shop.test:8080/x/y/a.jpg", buffer);

    ASSERT_EQ(network.Requests().size(), 3u);
    EXPECT_EQ(RequestLine(network.Requests()[1].head), "GET /x/y/b.jpg HTTP/1.1");
    EXPECT_EQ(RequestLine(network.Requests()[2].head), "GET /x/c/d.jpg?x=1 HTTP/1.1");
    EXPECT_NE(network.Requests()[2].head.find("\r\nHost: Shop.test:8080\r\n"), std::string::npos);
    ASSERT_EQ(network.OpenedConnections().size(), 1u);
    EXPECT_EQ(network.OpenedConnections()[0].host, "Shop.test");
    EXPECT_EQ(network.OpenedConnections()[0].port, 8080);
}

TEST(HttpSessionTest, Ipv6LiteralIsResolvedWithoutBracketsAndSentWithThem) {
    FakeNetwork network;
    network.AddConnection({{Ok("v6")}});
    HttpSession session(network.MakeConnector());
    ByteBuffer buffer;
    session.Fetch(u"http://img@[::1]:8080/a.jpg", buffer);
    ASSERT_EQ(network.OpenedConnections().size(), 1u);
    EXPECT_EQ(network.OpenedConnections()[0].host, "::1");
    EXPECT_EQ(network.OpenedConnections()[0].port, 8080);
    EXPECT_NE(network.Requests()[0].head.find("\r\nHost: [::1]:8080\r\n"), std::string::npos);
}

TEST(HttpSessionTest, PortTextThatIsNoNumberConnectsTo80AndGoesIntoTheHostHeaderAsWritten) {
    struct Case {
        std::u16string address;
        std::uint16_t port;
        std::string hostLine;
    };
    const Case cases[] = {
        {u"http://shop.test/a.jpg", 80, "Host: shop.test"},
        {u"http://shop.test:/a.jpg", 80, "Host: shop.test"},
        {u"http://shop.test:80/a.jpg", 80, "Host: shop.test"},
        {u"http://shop.test:080/a.jpg", 80, "Host: shop.test:080"},
        {u"http://shop.test:abc/a.jpg", 80, "Host: shop.test:abc"},
        {u"http://shop.test:8080/a.jpg", 8080, "Host: shop.test:8080"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hostLine));
        FakeNetwork network;
        network.AddConnection({{Ok("x")}});
        HttpSession session(network.MakeConnector());
        ByteBuffer buffer;
        session.Fetch(c.address, buffer);
        ASSERT_EQ(network.OpenedConnections().size(), 1u);
        EXPECT_EQ(network.OpenedConnections()[0].port, c.port);
        EXPECT_NE(network.Requests()[0].head.find("\r\n" + c.hostLine + "\r\n"), std::string::npos)
            << network.Requests()[0].head;
    }
}

TEST(HttpSessionTest, HttpsFailsBeforeAnythingIsSentAlsoFromARedirect) {
    FakeNetwork network;
    network.AddConnection({{Redirect("HTTPS://shop.test/secure")}});
    HttpSession session(network.MakeConnector());
    ByteBuffer buffer;

    EXPECT_EQ(FetchFailure(session, u"https://shop.test/", buffer), "IOHandler value is not valid");
    EXPECT_TRUE(network.OpenedConnections().empty());
    EXPECT_EQ(FetchFailure(session, kPage, buffer), "IOHandler value is not valid");
    EXPECT_EQ(network.Requests().size(), 1u);
}

TEST(HttpSessionTest, RelativeAddressNeedsAnEarlierOperation) {
    FakeNetwork network;
    network.AddConnection({{Ok("page")}, {Ok("relative")}});
    HttpSession session(network.MakeConnector());
    ByteBuffer buffer;

    EXPECT_EQ(FetchFailure(session, u"images/1.jpg", buffer), "Unknown Protocol");
    EXPECT_EQ(FetchFailure(session, u"ftp://shop.test/1.jpg", buffer), "Unknown Protocol");
    EXPECT_TRUE(network.OpenedConnections().empty());

    session.Fetch(u"http://shop.test:81/item/page.html", buffer);
    buffer.SetPosition(0);
    session.Fetch(u"images/1.jpg", buffer);
    EXPECT_EQ(Contents(buffer), "relative");
    ASSERT_EQ(network.Requests().size(), 2u);
    EXPECT_EQ(RequestLine(network.Requests()[1].head), "GET /item/images/1.jpg HTTP/1.1");
    EXPECT_EQ(network.OpenedConnections().size(), 1u);
}

TEST(HttpSessionTest, ConnectionIsReusedOnlyWhileKeepAliveHoldsForTheSameHostAndPort) {
    struct Case {
        const char* name;
        Exchange first;
        std::u16string secondAddress;
        std::size_t expectedConnections;
    };
    const Case cases[] = {
        {"same host and port share one connection", {Ok("1")}, u"http://shop.test/2.jpg", 1},
        {"host compared without case", {Ok("1")}, u"http://SHOP.test:80/2.jpg", 1},
        {"Connection: close", {Ok("1", "Connection: Close \r\n")}, u"http://shop.test/2.jpg", 2},
        {"Proxy-Connection: close", {Ok("1", "Proxy-Connection: close\r\n")}, u"http://shop.test/2.jpg", 2},
        {"HTTP/1.0 without close keeps it too",
         {"HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\n1"},
         u"http://shop.test/2.jpg",
         1},
        {"the server closed after the answer", {Ok("1"), Ending::Close}, u"http://shop.test/2.jpg", 2},
        {"a body read to the close",
         {"HTTP/1.1 200 OK\r\n\r\n1", Ending::Close},
         u"http://shop.test/2.jpg",
         2},
        {"another port", {Ok("1")}, u"http://shop.test:8080/2.jpg", 2},
        {"another host", {Ok("1")}, u"http://img.test/2.jpg", 2},
        {"a failure answer that allows keep-alive",
         {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"},
         u"http://shop.test/2.jpg",
         1},
        {"a failure answer with Connection: close",
         {"HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"},
         u"http://shop.test/2.jpg",
         2},
        {"a failure in the header leaves the connection unusable",
         {"HTTP/1.1 200 OK\r\nX: " + std::string(16384, 'a') + "\r\n\r\n"},
         u"http://shop.test/2.jpg",
         2},
        {"a body too large for the buffer is left unread",
         {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n"},
         u"http://shop.test/2.jpg",
         2},
        {"a redirect to https that allows keep-alive",
         {Redirect("https://shop.test/secure")},
         u"http://shop.test/2.jpg",
         1},
        {"a redirect to https with Connection: close",
         {"HTTP/1.1 302 Found\r\nLocation: https://shop.test/\r\nConnection: close\r\nContent-Length: "
          "0\r\n\r\n"},
         u"http://shop.test/2.jpg",
         2},
        {"the same port written as 080", {Ok("1")}, u"http://shop.test:080/2.jpg", 1},
        {"a 204 whose body does not begin",
         {"HTTP/1.1 204 No Content\r\n\r\n"},
         u"http://shop.test/2.jpg",
         1},
        {"a 204 whose declared body does not begin",
         {"HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n"},
         u"http://shop.test/2.jpg",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNetwork network;
        network.AddConnection({c.first, {Ok("2")}});
        network.AddConnection({{Ok("2")}});
        HttpSession session(network.MakeConnector());
        ByteBuffer buffer;
        FetchFailure(session, u"http://shop.test/1.jpg", buffer);
        buffer.SetPosition(0);
        EXPECT_EQ(FetchFailure(session, c.secondAddress, buffer), "");
        EXPECT_EQ(Contents(buffer), "2");
        EXPECT_EQ(network.OpenedConnections().size(), c.expectedConnections);
    }
}

// A request whose send fails: the peer has left the connection.
const Exchange kSendFails{"", Ending::Silent, true};

// A kept connection that the server ends just as the next request goes out: the request goes once
// more on a fresh connection, but only when nothing of the answer had come back.
TEST(HttpSessionTest, KeptConnectionThatEndsBeforeTheAnswerIsReplacedOnce) {
    struct Case {
        const char* name;
        std::vector<Exchange> keptAfterFirst;  // what the kept connection does with the second request
        std::vector<Exchange> fresh;           // the second connection, when one is opened
        std::string expectedFailure;
        std::size_t expectedConnections;
        std::size_t expectedRequests;
    };
    const Case cases[] = {
        {"closed after the previous answer", {}, {{Ok("second")}}, "", 2, 3},
        {"reset after the previous answer", {{"", Ending::Reset}}, {{Ok("second")}}, "", 2, 3},
        {"the send fails", {kSendFails}, {{Ok("second")}}, "", 2, 3},
        {"closed after part of the status line",
         {{"HTTP/1.1 2", Ending::Close}},
         {{Ok("second")}},
         "Connection Closed Gracefully.",
         1,
         2},
        {"reset after part of the status line",
         {{"HTTP", Ending::Reset}},
         {{Ok("second")}},
         "Socket Error # 10054\r\nConnection reset by peer.",
         1,
         2},
        {"closed after an interim answer",
         {{"HTTP/1.1 100 Continue\r\n\r\n", Ending::Close}},
         {{Ok("second")}},
         "Connection Closed Gracefully.",
         1,
         2},
        {"the fresh connection closes at once too", {}, {}, "Connection Closed Gracefully.", 2, 3},
        {"the fresh connection is reset at once too",
         {},
         {{"", Ending::Reset}},
         "Socket Error # 10054\r\nConnection reset by peer.",
         2,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNetwork network;
        std::vector<Exchange> kept{{Ok("first", "Set-Cookie: id=7\r\n")}};
        kept.insert(kept.end(), c.keptAfterFirst.begin(), c.keptAfterFirst.end());
        network.AddConnection(kept);
        network.AddConnection(c.fresh);
        HttpSession session(network.MakeConnector());
        ByteBuffer buffer;
        session.Fetch(u"http://shop.test/1.jpg", buffer);
        buffer.SetPosition(0);

        EXPECT_EQ(FetchFailure(session, u"http://shop.test/2.jpg", buffer), c.expectedFailure);
        EXPECT_EQ(network.OpenedConnections().size(), c.expectedConnections);
        const auto& requests = network.Requests();
        EXPECT_EQ(requests.size(), c.expectedRequests);
        if (requests.size() != c.expectedRequests)
            continue;
        EXPECT_NE(requests[1].head.find("\r\nCookie: id=7\r\n"), std::string::npos);
        if (c.expectedRequests == 3) {
            // The same request, cookies included, once on each connection.
            EXPECT_EQ(requests[1].connection, 0u);
            EXPECT_EQ(requests[2].connection, 1u);
            EXPECT_EQ(requests[2].head, requests[1].head);
        }
        if (c.expectedFailure.empty()) {
            EXPECT_EQ(Contents(buffer), "second");
            EXPECT_EQ(buffer.Position(), 6);
        }
    }
}

TEST(HttpSessionTest, FreshConnectionThatEndsBeforeTheAnswerIsNotRetried) {
    struct Case {
        const char* name;
        Exchange first;
        std::string expectedFailure;
    };
    const Case cases[] = {
        {"closed before the status line", {"", Ending::Close}, "Connection Closed Gracefully."},
        {"reset before the status line",
         {"", Ending::Reset},
         "Socket Error # 10054\r\nConnection reset by peer."},
        {"the send fails", kSendFails, "Socket Error # 10054\r\nConnection reset by peer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNetwork network;
        network.AddConnection({c.first});
        network.AddConnection({{Ok("never asked for")}});
        HttpSession session(network.MakeConnector());
        ByteBuffer buffer;
        EXPECT_EQ(FetchFailure(session, kPage, buffer), c.expectedFailure);
        EXPECT_EQ(network.OpenedConnections().size(), 1u);
        EXPECT_EQ(network.Requests().size(), 1u);
    }
}

TEST(HttpSessionTest, RedirectFollowedOnAConnectionTheServerClosedGoesOutOnAFreshOne) {
    FakeNetwork network;
    network.AddConnection({{Redirect("/next")}});
    network.AddConnection({{Ok("next")}});
    HttpSession session(network.MakeConnector());
    ByteBuffer buffer;
    session.Fetch(kPage, buffer);
    EXPECT_EQ(Contents(buffer), "next");
    EXPECT_EQ(network.OpenedConnections().size(), 2u);
    ASSERT_EQ(network.Requests().size(), 3u);
    EXPECT_EQ(RequestLine(network.Requests()[2].head), "GET /next HTTP/1.1");
}

TEST(HttpSessionTest, RedirectBodyThatNeverBeginsIsLeftAndTheConnectionReplaced) {
    FakeNetwork network;
    network.AddConnection({{"HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 10\r\n\r\n"}});
    network.AddConnection({{Ok("next")}});
    HttpSession session(network.MakeConnector());
    ByteBuffer buffer;
    session.Fetch(kPage, buffer);
    EXPECT_EQ(Contents(buffer), "next");
    EXPECT_EQ(network.OpenedConnections().size(), 2u);
}

TEST(HttpSessionTest, CurrentAddressAndLastAnswerStayAfterAFailure) {
    FakeNetwork network;
    network.AddConnection({{"HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n"}});
    HttpSession session(network.MakeConnector());
    ByteBuffer buffer;
    EXPECT_EQ(FetchFailure(session, u"http://shop.test:8080/a/b.html?q", buffer), "HTTP/1.1 500 Oops");
    EXPECT_EQ(session.CurrentAddress().directory, u"/a/");
    EXPECT_EQ(session.CurrentAddress().port, u"8080");
    EXPECT_EQ(session.LastAnswer().statusCode, 500);
}

}  // namespace
}  // namespace fotomanta
