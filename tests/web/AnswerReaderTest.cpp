#include "web/AnswerReader.h"

#include <gtest/gtest.h>

#include "common/Failure.h"
#include "web/InMemoryByteSource.h"

namespace fotomanta {
namespace {

TEST(AnswerReaderTest, StatusCodeIsTheNumberBetweenTheFirstTwoSpaces) {
    struct Case {
        const char* line;
        int code;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK", 200},
        {"HTTP/1.0 404 Not Found", 404},
        {"HTTP/1.1 302", 302},
        {"HTTP/1.1  301  Moved", -1},
        {"HTTP/1.1 2x0 Odd", -1},
        {"HTTP/1.1", -1},
        {"HTTP/1.1 \t204\t x", 204},
        {"", -1},
        {"HTTP/1.1 99999999999 Big", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(StatusCodeOf(c.line), c.code);
    }
}

// Every answer is also fed one byte per read, so no rule depends on how the bytes arrive.
class AnswerReaderPieces : public testing::TestWithParam<std::size_t> {};

TEST_P(AnswerReaderPieces, ReadsHeaderLinesWithContinuationsAndFirstOccurrence) {
    InMemoryByteSource source(
        "HTTP/1.1 200 OK\r\n"
        "Content-Type: text/html;\r\n"
        " charset=GBK\r\n"
        "set-cookie: a=1\n"
        "Set-Cookie:b=2  \r\n"
        "\tmore\r\n"
        "Location: \r\n"
        "high: \xE4\xB8\xAD\r\n"
        "\r\n"
        "body",
        InMemoryByteSource::Ending::Close, GetParam());
    AnswerReader reader(source);
    const AnswerHead head = reader.ReadHead();
    EXPECT_EQ(head.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(head.statusCode, 200);
    EXPECT_EQ(head.Value("content-type"), "text/html; charset=GBK");
    EXPECT_EQ(head.Value("SET-COOKIE"), "a=1");
    EXPECT_EQ(head.Values("Set-Cookie"), (std::vector<std::string>{"a=1", "b=2 more"}));
    EXPECT_EQ(head.Value("Location"), "");
    EXPECT_EQ(head.Value("High"), "???");
    ByteBuffer body;
    reader.ReadToEnd(&body);
    EXPECT_EQ(std::string(body.Bytes().begin(), body.Bytes().end()), "body");
    EXPECT_TRUE(reader.EndOfStream());
}

TEST_P(AnswerReaderPieces, HeaderCutByTheCloseCountsAsWhole) {
    InMemoryByteSource source("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: cl",
                              InMemoryByteSource::Ending::Close, GetParam());
    AnswerReader reader(source);
    const AnswerHead head = reader.ReadHead();
    ASSERT_EQ(head.headers.size(), 1u);
    EXPECT_EQ(head.Value("Content-Length"), "5");
    EXPECT_TRUE(reader.EndOfStream());
}

TEST_P(AnswerReaderPieces, LinesUpTo16384BytesPassAndLongerOnesFail) {
    const std::string longest(AnswerReader::kMaxLineLength, 'x');
    InMemoryByteSource fits(longest + "\r\n" + longest + "\n", InMemoryByteSource::Ending::Close,
                            GetParam() * 1000);
    AnswerReader reader(fits);
    EXPECT_EQ(reader.ReadLine(), longest);
    EXPECT_EQ(reader.ReadLine(), longest);
    EXPECT_EQ(reader.ReadLine(), std::nullopt);

    InMemoryByteSource tooLong(longest + "x\r\n", InMemoryByteSource::Ending::Close, GetParam() * 1000);
    AnswerReader failing(tooLong);
    try {
        failing.ReadLine();
        ADD_FAILURE() << "no failure";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Max line length exceeded.");
    }
}

INSTANTIATE_TEST_SUITE_P(ReadSizes, AnswerReaderPieces, testing::Values(1, 4096));

TEST(AnswerReaderTest, KeepAliveUnlessConnectionOrProxyConnectionSaysClose) {
    struct Case {
        const char* header;
        bool keepAlive;
    };
    const Case cases[] = {
        {"", true},
        {"Connection: keep-alive\r\n", true},
        {"Connection:  CLOSE \r\n", false},
        {"Proxy-Connection: close\r\n", false},
        {"Connection: close, foo\r\n", true},
        {"Connection: keep-alive\r\nConnection: close\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        InMemoryByteSource source("HTTP/1.0 200 OK\r\n" + std::string(c.header) + "\r\n");
        AnswerReader reader(source);
        EXPECT_EQ(reader.ReadHead().AllowsKeepAlive(), c.keepAlive);
    }
}

}  // namespace
}  // namespace fotomanta
