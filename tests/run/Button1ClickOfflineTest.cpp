// Download runs whose network is the in-memory one: no socket, and every connection the client
// opens is on record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/Error.h"
#include "common/Utf.h"
#include "run/Button1Click.h"
#include "support/FakeNetwork.h"
#include "support/FakeWindow.h"
#include "support/FolderFiles.h"
#include "support/Outcome.h"
#include "support/RunSite.h"
#include "support/TempDir.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

using test::Files;
using test::FilesIn;

// Gives each test an empty save folder, a client on the in-memory network and a window that uses
// this client. A test sets the address and the answers, calls Run and then looks at the window's
// log, the network's records and the folder.
class Button1ClickOfflineTest : public ::testing::Test {
protected:
    void SetUp() override { window.saveFolder = Utf8ToUtf16(dir.Path().string()); }

    RunResult Run() {
        RunOptions options;
        // The fixed time makes the name of the run folder known beforehand: 主图09-05-07.
        options.localTime = [] { return TimeOfDay{9, 5, 7}; };
        // The folder is put on record instead of being shown, so no program is started.
        options.openFolder = [this](void*, const std::u16string& folder) { opened.push_back(folder); };
        return Button1Click(window, options);
    }

    test::TempDir dir;
    // The order of these members matters: http is built from network's connector and window from
    // http, so network has to be there first and go last.
    test::FakeNetwork network;
    HttpClient http{network.MakeConnector()};
    test::FakeWindow window{http};
    std::vector<std::u16string> opened;
};

TEST_F(Button1ClickOfflineTest, EmptyAddressShowsTheReminderAndFocusesTheAddress) {
    // Either answer to the reminder ends the run in the same way.
    for (const int answer : {kIdOk, kIdCancel}) {
        SCOPED_TRACE(answer);
        // The left-over entry shows that the list is emptied even when the run stops at the
        // reminder. The log is cleared after it, so that only the run's own calls are compared.
        window.list.Append(u"http://img/left-over.jpg");
        window.log.clear();
        window.address.clear();
        window.answer = answer;
        const RunResult result = Run();
        EXPECT_EQ(result.end, RunResult::End::Reminder);
        const std::vector<std::string> expected{
            "Clear", "AddressText", "MessageBox 提醒|请先添加淘宝地址!!|" + std::to_string(kMbQuestion),
            "FocusAddress"};
        EXPECT_EQ(window.log, expected);
        EXPECT_EQ(window.list.Count(), 0);
        // Maximum 8 and position 0 are the values of a fresh bar: the reminder comes before the
        // first progress step.
        EXPECT_EQ(window.progress.Max(), 8);
        EXPECT_EQ(window.progress.Position(), 0);
    }
    EXPECT_TRUE(network.OpenedConnections().empty());
    EXPECT_TRUE(network.Requests().empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// Blanks are an address: the fetch gets them, and with no earlier request they name no port.
TEST_F(Button1ClickOfflineTest, BlankAddressIsNotEmpty) {
    window.address = u"   ";
    EXPECT_EQ(test::FailureOf([&] { Run(); }), "Unknown Protocol");
    EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "AddressText"), 2)
        << "once for the reminder, once for the fetch";
    EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "Http"), 1);
    EXPECT_TRUE(network.OpenedConnections().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// The page from the shop's host, the pictures over one kept connection to the picture host.
TEST_F(Button1ClickOfflineTest, PageAndPicturesComeOverOneConnectionPerHost) {
    const std::vector<std::string> links{"http://img.shop.test/1.jpg", "http://img.shop.test/2.jpg"};
    const std::string page = test::ItemPageWith(links, "http://img.shop.test/decoy.jpg");
    // The first connection holds the page and the second both pictures, so a client that opened a
    // new connection for the second picture would find no answer there.
    network.AddConnection({{test::Ok(page, "text/html; charset=utf-8").bytes}});
    network.AddConnection({{test::Ok("one").bytes}, {test::Ok("two").bytes}});
    window.address = u"http://item.taobao.test/item.htm?id=1";
    window.answer = kIdOk;

    const RunResult result = Run();
    EXPECT_EQ(result.end, RunResult::End::Completed);
    EXPECT_EQ(FilesIn(dir.Path() / "主图09-05-07"), (Files{{"1.jpg", "one"}, {"2.jpg", "two"}}));
    ASSERT_EQ(network.OpenedConnections().size(), 2u);
    EXPECT_EQ(network.OpenedConnections()[0].host, "item.taobao.test");
    EXPECT_EQ(network.OpenedConnections()[1].host, "img.shop.test");
    // The page and two pictures make three requests; fetching the decoy address would make a
    // fourth.
    ASSERT_EQ(network.Requests().size(), 3u);
    // Connections are counted from 0, so 1 is the picture host's, used again for the second
    // picture.
    EXPECT_EQ(network.Requests()[2].connection, 1u);
    // The first 19 characters are exactly the request line; the headers behind it are not
    // compared.
    EXPECT_EQ(network.Requests()[2].head.substr(0, 19), "GET /2.jpg HTTP/1.1");
    // One call, with the save folder itself and not the run folder made inside it.
    EXPECT_EQ(opened, std::vector<std::u16string>{window.saveFolder});
}

}  // namespace
}  // namespace fotomanta
