// fotomanta-cli --gallery --variants --list and --json on each real page: the command line gives
// exactly the item that the finders read from the page, options by name on every item page, and
// the description on the pages that hold it. A page whose description is not in it has the
// description's host sent to 127.0.0.1 by --resolve, so nothing leaves the machine.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "common/Utf.h"
#include "extract/ItemPage.h"
#include "support/Fixture.h"
#include "web/Address.h"
#include "web/HtmlPageDecoding.h"

namespace fotomanta {
namespace {

using test::Lines;

ItemPage ReadRealItem(const std::string& file) {
    const std::string bytes = test::ReadRealPage(file);
    return ReadItemPage(
        DecodeHtmlPage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), ""),
        u"https");
}

std::vector<std::string> Utf8(const std::vector<std::u16string>& texts) {
    std::vector<std::string> lines;
    for (const std::u16string& text : texts)
        lines.push_back(Utf16ToUtf8(text));
    return lines;
}

std::string PathOf(const std::string& file) {
    return std::string(FOTOMANTA_FIXTURES_DIR) + "/real-pages/" + file;
}

const char* const kItemPages[] = {"taobao-2017-amz-goggles.html",  "taobao-2020-keyboard-case.html",
                                  "tmall-2017-nike-kobe.html",     "tmall-2020-iphone11-gbk.html",
                                  "tmall-2020-iphone11-utf8.html", "1688-2025-yoga-socks-excerpt.html",
                                  "aliexpress-2020-iphone-se.html"};

TEST(ItemRealPagesCliTest, VariantsListGivesTheGalleryThenTheOptionsInThePagesOrder) {
    for (const char* file : kItemPages) {
        SCOPED_TRACE(file);
        const ItemPage item = ReadRealItem(file);
        ASSERT_FALSE(item.options.empty()) << "every item page shows its options' pictures";
        std::vector<std::string> expected = Utf8(item.gallery);
        for (const ItemOption& option : item.options) {
            EXPECT_FALSE(option.group.empty());
            expected.push_back(Utf16ToUtf8(option.address));
        }
        const auto result =
            test::RunProgram({FOTOMANTA_CLI, "--gallery", "--variants", "--list", PathOf(file)});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(Lines(result.out), expected);
        EXPECT_TRUE(result.err.empty()) << result.err;
    }
}

TEST(ItemRealPagesCliTest, JsonIsTheItemTheFindersRead) {
    int holdingDescription = 0;
    for (const char* file : kItemPages) {
        SCOPED_TRACE(file);
        const ItemPage item = ReadRealItem(file);
        std::vector<std::string> arguments = {FOTOMANTA_CLI, "--gallery", "--json", PathOf(file)};
        const bool fetchesDescription = item.description.empty();
        if (fetchesDescription) {
            ASSERT_FALSE(item.descriptionAddress.empty());
            // The description's host is dialled at 127.0.0.1, where no shop answers: it fails on this
            // machine.
            const Address address = ParseAddress(item.descriptionAddress);
            ASSERT_TRUE(address.port.empty() || address.port == u"443") << Utf16ToUtf8(address.port);
            arguments.insert(arguments.begin() + 2,
                             {"--resolve", Utf16ToUtf8(address.host) + ":443:127.0.0.1"});
        } else {
            ++holdingDescription;
        }
        const auto result = test::RunProgram(arguments);
        EXPECT_EQ(result.exitCode, fetchesDescription ? 1 : 0) << result.err;
        const auto lines = Lines(result.out);
        ASSERT_EQ(lines.size(), 1u) << result.out;
        const nlohmann::json json = nlohmann::json::parse(lines[0]);
        EXPECT_EQ(json["page"], PathOf(file));
        EXPECT_EQ(json["shop"], Utf16ToUtf8(ShopName(item.shop)));
        EXPECT_EQ(json["item"], Utf16ToUtf8(item.item));
        EXPECT_EQ(json["title"], Utf16ToUtf8(item.title));
        EXPECT_EQ(json["gallery"].get<std::vector<std::string>>(), Utf8(item.gallery));
        ASSERT_EQ(json["options"].size(), item.options.size());
        for (std::size_t i = 0; i < item.options.size(); ++i) {
            EXPECT_EQ(json["options"][i]["group"], Utf16ToUtf8(item.options[i].group));
            EXPECT_EQ(json["options"][i]["name"], Utf16ToUtf8(item.options[i].name));
            EXPECT_EQ(json["options"][i]["address"], Utf16ToUtf8(item.options[i].address));
        }
        EXPECT_EQ(json["description"].get<std::vector<std::string>>(), Utf8(item.description));
        EXPECT_TRUE(json["video"].is_null());
        if (fetchesDescription) {
            EXPECT_EQ(result.err.rfind(
                          "fotomanta-cli: the description of " + PathOf(file) + " could not be read: ", 0),
                      0u)
                << result.err;
        }
    }
    EXPECT_EQ(holdingDescription, 4) << "three items, one of them saved twice, hold their description";
}

}  // namespace
}  // namespace fotomanta
