// The messages' reader: a good page and hello read whole; each kind of bad message refused in
// words a user can read, naming the page's id where it has one.
#include "host/BrowserMessage.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "common/Utf.h"

namespace fotomanta::test {
namespace {

using Json = nlohmann::json;

// A page with nothing wrong in it. The bad cases below change one field of it at a time, so a
// refusal can be put down to that field; the id "tab-7" is what their answers are checked against.
Json GoodPage() {
    return {{"type", "page"},     {"version", 1},
            {"id", "tab-7"},      {"url", "https://item.taobao.com/item.htm?id=1"},
            {"title", "宝贝"},    {"html", "<!DOCTYPE html><html>…</html>"},
            {"saveAtOnce", false}};
}

TEST(BrowserMessageTest, AGoodPageIsReadWithEveryField) {
    const MessageReading reading = ReadBrowserMessage(GoodPage().dump());
    // Fatal, because the lines below dereference the message; on failure the reader's own words
    // are printed.
    ASSERT_TRUE(reading.message) << Utf16ToUtf8(reading.problem);
    EXPECT_EQ(reading.message->type, BrowserMessage::Type::Page);
    EXPECT_EQ(reading.message->id, "tab-7");
    EXPECT_EQ(reading.message->url, "https://item.taobao.com/item.htm?id=1");
    EXPECT_EQ(reading.message->title, "宝贝");
    EXPECT_EQ(reading.message->html, "<!DOCTYPE html><html>…</html>");
    EXPECT_FALSE(reading.message->saveAtOnce);
    // What the host hands on reads back as the same page.
    const MessageReading again = ReadBrowserMessage(PageMessage(*reading.message));
    ASSERT_TRUE(again.message);
    // The page's text holds a character outside ASCII, so the way out and back also has to keep
    // the UTF-8 whole.
    EXPECT_EQ(again.message->html, reading.message->html);
    // A hello needs only its type and version: no id, address or page.
    EXPECT_TRUE(ReadBrowserMessage(R"({"type":"hello","version":1})").message);
}

TEST(BrowserMessageTest, EachKindOfBadMessageIsRefusedInWords) {
    // Sets the field to any JSON value, so a case can give a wrong type as well as a wrong text.
    const auto with = [](const char* field, Json value) {
        Json page = GoodPage();
        page[field] = std::move(value);
        return page.dump();
    };
    const auto without = [](const char* field) {
        Json page = GoodPage();
        page.erase(field);
        return page.dump();
    };
    // `words` is a piece of the expected refusal. `namesId` is false where the bytes cannot be
    // read as an object or the id itself is missing or too long; a wrong version or type still
    // leaves the id known. In the ill-formed case, C3 opens a two-byte character and 28 cannot
    // continue it. The lone surrogate is plain ASCII in the message and goes wrong only when its
    // escape is decoded.
    const struct Case {
        const char* name;
        std::string bytes;
        const char* words;
        bool namesId;
    } cases[] = {
        {"not JSON", "{\"type\":", "not valid JSON", false},
        {"ill-formed UTF-8", "{\"type\":\"page\",\"version\":1,\"id\":\"a\",\"title\":\"\xC3\x28\"}", "UTF-8",
         false},
        {"a lone surrogate", R"({"type":"hello","version":1,"x":"\ud800"})", "UTF-8", false},
        {"an array", "[1,2]", "not a JSON object", false},
        {"another version", with("version", 2), "another version", true},
        {"a version as text", with("version", "1"), "another version", true},
        {"no version", without("version"), "another version", true},
        {"an unknown type", with("type", "open"), "\"open\" is not one", true},
        {"no type", without("type"), "does not say its type", true},
        {"no id", without("id"), "no id", false},
        {"an id too long", with("id", std::string(65, 'i')), "no id", false},
        {"an ftp address", with("url", "ftp://item.taobao.com/"), "http or https", true},
        {"a javascript address", with("url", "javascript:alert(1)"), "http or https", true},
        {"an address without a host", with("url", "https:///item.htm"), "http or https", true},
        {"an address with a blank", with("url", "https://item.taobao.com/a b"), "http or https", true},
        {"an address as a number", with("url", 5), "no text \"url\"", true},
        {"no html", without("html"), "no text \"html\"", true},
        {"an empty page", with("html", ""), "arrived empty", true},
        {"saveAtOnce as text", with("saveAtOnce", "yes"), "saveAtOnce", true},
        {"a title too long", with("title", std::string(5000, 't')), "title is too long", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const MessageReading reading = ReadBrowserMessage(test.bytes);
        EXPECT_FALSE(reading.message);
        EXPECT_NE(Utf16ToUtf8(reading.problem).find(test.words), std::string::npos)
            << Utf16ToUtf8(reading.problem);
        EXPECT_EQ(reading.id.has_value(), test.namesId);
        // The answer is an error message a browser can read.
        const Json answer = Json::parse(ErrorMessage(reading.id, reading.problem));
        EXPECT_EQ(answer["type"], "error");
        EXPECT_EQ(answer["version"], 1);
        // Each case that keeps its id keeps the one from GoodPage; the others must answer with
        // null, not leave the field out or give an empty text.
        EXPECT_EQ(answer["id"], test.namesId ? Json("tab-7") : Json(nullptr));
    }
}

TEST(BrowserMessageTest, AnswersCarryTheirFieldsAndTheirHeadReadsBack) {
    const Json done = Json::parse(DoneMessage("p", 40, 1, u"/home/u/主图12-00-00"));
    // Compared as JSON values, so the order of the fields does not matter. The folder goes in as
    // UTF-16 and comes out as UTF-8. The brackets round the expected object keep its commas from
    // splitting the macro's arguments.
    EXPECT_EQ(done, (Json{{"type", "done"},
                          {"version", 1},
                          {"id", "p"},
                          {"saved", 40},
                          {"failed", 1},
                          {"folder", "/home/u/主图12-00-00"}}));
    EXPECT_EQ(Json::parse(ProgressMessage("p", 12, 41)),
              (Json{{"type", "progress"}, {"version", 1}, {"id", "p"}, {"done", 12}, {"count", 41}}));
    const std::optional<ReplyHead> head = ReadReplyHead(CancelledMessage("p"));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->type, "cancelled");
    EXPECT_EQ(head->id, "p");
    // Text that is not JSON gives no head at all, while an error without an id gives a head whose
    // id is empty.
    EXPECT_FALSE(ReadReplyHead("not json"));
    EXPECT_FALSE(ReadReplyHead(ErrorMessage(std::nullopt, u"x"))->id);
}

}  // namespace
}  // namespace fotomanta::test
