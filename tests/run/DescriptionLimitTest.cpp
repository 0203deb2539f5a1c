// A description answer longer than a description can be, over a socket from the scripted server
// on 127.0.0.1: it is read no further than the bound, the description fails in words and the
// rest of the item stays.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "common/Utf.h"
#include "extract/DescriptionAnswer.h"
#include "run/ItemRun.h"
#include "support/FolderFiles.h"
#include "support/ItemPages.h"
#include "support/Latch.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

using test::ScriptedConnection;
using test::ScriptedServer;

constexpr std::size_t kBound = kMostDescriptionAnswerBytes;
// Eight times the bound: what the kernel's socket buffers take in on their own stays far below.
constexpr std::size_t kOffered = 8 * kBound;

// A saved Taobao page with one gallery picture and one option, its description at `description`.
std::string TaobaoPage(const std::string& description) {
    return test::ItemPageText({"7",
                               "t",
                               {"https://img.test/g.jpg"},
                               {{"颜色分类", {{"红色", "https://img.test/red.jpg"}}}},
                               {},
                               description});
}

// The same item as a saved 1688 offer page, whose data names the description.
std::string OfferPage(const std::string& description) {
    return "<link rel=\"canonical\" href=\"https://detail.1688.com/offer/7.html\"><script>"
           "window.context = (function(b,d){return d})(window.contextPath, {\"result\":{\"data\":{"
           "\"gallery\":{\"fields\":{\"offerId\":7,\"subject\":\"t\",\"offerImgList\":"
           "[\"https://img.test/g.jpg\"]}},\"sku\":{\"skuProps\":[{\"prop\":\"颜色分类\",\"value\":"
           "[{\"name\":\"红色\",\"imageUrl\":\"https://img.test/red.jpg\"}]}]},"
           "\"description\":{\"fields\":{\"detailUrl\":\"" +
           description + "\"}}}}});</script>";
}

TEST(DescriptionLimitTest, AnswerPastTheBoundIsLeftUnreadAndFailsOnlyTheDescription) {
    struct Case {
        const char* name;
        std::string (*page)(const std::string& description);
        std::string head;
        std::string reason;
        std::size_t mostSent;  // what the server may have handed to the kernel before the close
    };
    const Case cases[] = {
        {"declared length", TaobaoPage,
         "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kOffered) + "\r\n\r\n",
         "the answer is " + std::to_string(kOffered) + " bytes, more than 32 MiB", kBound},
        {"no length, until the close", TaobaoPage, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n",
         "the answer is more than 32 MiB", 3 * kBound},
        {"a 1688 offer's, no length", OfferPage, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n",
         "the answer is more than 32 MiB", 3 * kBound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<std::size_t> sent{0};
        std::atomic<bool> cutOff{false};
        test::Latch sentAll;  // the script is done: all sent, or the client closed
        ScriptedServer server(ScriptedServer::Steps({[&](ScriptedConnection& connection) {
            const std::string piece = std::string(1 << 16, 'x');
            bool open = connection.Send(c.head + "var desc='");
            while (open && sent < kOffered) {
                open = connection.Send(piece);
                if (open)
                    sent += piece.size();
            }
            cutOff = !open;
            connection.Close();
            sentAll.Set();
        }}));
        test::TempDir dir;
        const std::filesystem::path path = dir.Path() / "item.html";
        test::WriteFile(path, c.page(server.Url("/i4/7/x.desc%7Cvar%5Edesc%3Blang%5Egbk")));
        HttpClient http;
        const GalleryPageSource page{GalleryPageSource::Kind::SavedPage, {}, Utf8ToUtf16(path.string())};
        const LoadedItem loaded = LoadItem(http, page, {true, true});

        EXPECT_EQ(Utf16ToUtf8(loaded.descriptionFailure),
                  "the description of " + path.string() + " could not be read: " + c.reason);
        ASSERT_TRUE(sentAll.Wait());
        EXPECT_TRUE(cutOff) << "the server sent all " << kOffered << " bytes: the answer was read whole";
        EXPECT_LT(sent.load(), c.mostSent);
        EXPECT_TRUE(loaded.page.description.empty());
        EXPECT_EQ(loaded.page.gallery, std::vector<std::u16string>{u"https://img.test/g.jpg"});
        ASSERT_EQ(loaded.page.options.size(), 1u);
        EXPECT_EQ(loaded.page.options[0].address, u"https://img.test/red.jpg");
    }
}

}  // namespace
}  // namespace fotomanta
