#include "web/AnswerReader.h"

#include <gtest/gtest.h>

#include "common/Error.h"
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
    // The unfinished line belongs to neither the header nor the body.
    ByteBuffer body;
    EXPECT_EQ(reader.ReadBytes(&body, 5), 0);
    EXPECT_EQ(body.Size(), 0);
}

TEST_P(AnswerReaderPieces, LinesUpTo16384BytesPassAndLongerOnesFail) {
    // The limit counts the line without its line end: a CR counts only in front of the LF.
    struct Case {
        const char* name;
        std::size_t length;
        const char* end;
        bool fits;
    };
    const Case cases[] = {
        {"16384 with CR LF", 16384, "\r\n", true},       {"16384 with LF", 16384, "\n", true},
        {"16383 and a stray CR", 16383, "\r\r\n", true}, {"16385 with CR LF", 16385, "\r\n", false},
        {"16385 with LF", 16385, "\n", false},           {"16384 and a stray CR", 16384, "\r\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line(c.length, 'x');
        InMemoryByteSource source(line + c.end + "next\n", InMemoryByteSource::Ending::Close,
                                  GetParam() * 1000);
        AnswerReader reader(source);
        try {
            const auto read = reader.ReadLine();
            EXPECT_TRUE(c.fits);
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->size(), std::string_view(c.end) == "\r\r\n" ? c.length + 1 : c.length);
            EXPECT_EQ(reader.ReadLine(), "next");
        } catch (const Error& error) {
            EXPECT_FALSE(c.fits);
            EXPECT_STREQ(error.what(), "Max line length exceeded.");
        }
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
