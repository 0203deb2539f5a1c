#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "FileComparison.h"
#include "ShopSteps.h"
#include "common/Utf.h"
#include "run/Button1Click.h"
#include "support/FakeWindow.h"
#include "support/FolderFiles.h"
#include "support/RunSite.h"
#include "support/TempDir.h"
#include "web/HttpClient.h"

namespace fotomanta::test {
namespace {

// The file descriptors this process holds.
long OpenFds() {
    const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return std::distance(std::filesystem::begin(entries), std::filesystem::end(entries));
}

// Sizes of 1 to 20 KB in a fixed jumble, often shorter than the one before.
std::size_t SizeOf(int n) {
    return 1024 + static_cast<std::size_t>(n) * 7919 % (19 * 1024);
}

// One run's pictures: the page listing them, then each picture, every seventh one chunked.
struct Shop {
    std::vector<Reply> replies;
    Files expected;
};

void AddRun(Shop& shop, const RunSite& site, int count, int seed) {
    shop.replies.push_back(
        Ok(ItemPageWith(site.PictureLinks(count), site.Picture("/decoy.jpg")), "text/html"));
    for (int n = 1; n <= count; ++n) {
        std::string body = PictureBytes(seed + n, SizeOf(seed + n));
        shop.replies.push_back(n % 7 == 0 ? Reply{ChunkedHead() + ChunkedBody(body, 4096)} : Ok(body));
        shop.expected[std::to_string(n) + ".jpg"] = std::move(body);
    }
}

RunResult RunAt(FakeWindow& window, int second) {
    RunOptions options;
    options.localTime = [second] { return TimeOfDay{9, 5, second}; };
    return Button1Click(window, options);
}

TEST(SoakTest, TwoThousandPicturesThroughOneConnection) {
    const long before = OpenFds();
    {
        HttpClient http;
        {
            TempDir dir;
            RunSite site;
            FakeWindow window(http);
            window.address = Utf8ToUtf16(site.ItemPage());
            window.saveFolder = Utf8ToUtf16(dir.Path().string());
            Shop shop;
            AddRun(shop, site, 2000, 0);
            site.Answer(std::move(shop.replies));

            const RunResult result = RunAt(window, 7);
            ASSERT_EQ(result.end, RunResult::End::Completed);
            EXPECT_TRUE(SameFiles(shop.expected, FilesIn(Utf16ToUtf8(result.runFolder))));
            EXPECT_EQ(site.Requests().size(), 2001u);
            EXPECT_EQ(site.Connections(), 1) << "the page and every picture through one kept connection";
        }
        // The shop is gone with its sockets; the client may still hold the connection it kept.
        EXPECT_LE(OpenFds(), before + 1);
    }
    EXPECT_EQ(OpenFds(), before) << "nothing left open once the client is gone";
}

TEST(SoakTest, RunsInARowThroughOneClient) {
    constexpr int kRuns = 5;
    const long before = OpenFds();
    {
        HttpClient http;
        TempDir dir;
        RunSite site;
        FakeWindow window(http);
        window.address = Utf8ToUtf16(site.ItemPage());
        window.saveFolder = Utf8ToUtf16(dir.Path().string());
        // One script for all runs: the connection that a run keeps carries the next run too.
        Shop shop;
        std::vector<Files> expected;
        for (int run = 0; run < kRuns; ++run) {
            Shop one;
            AddRun(one, site, 150 + 10 * run, 1000 * run);
            shop.replies.insert(shop.replies.end(), one.replies.begin(), one.replies.end());
            expected.push_back(std::move(one.expected));
        }
        site.Answer(std::move(shop.replies));

        std::vector<long> fds;
        for (int run = 0; run < kRuns; ++run) {
            SCOPED_TRACE("run " + std::to_string(run + 1));
            const RunResult result = RunAt(window, 10 + run);
            ASSERT_EQ(result.end, RunResult::End::Completed);
            EXPECT_TRUE(
                SameFiles(expected[static_cast<std::size_t>(run)], FilesIn(Utf16ToUtf8(result.runFolder))))
                << "the run's folder exact";
            fds.push_back(OpenFds());
        }
        EXPECT_EQ(fds, std::vector<long>(kRuns, fds.front())) << "no descriptor piles up from run to run";
        EXPECT_EQ(site.Connections(), 1);
    }
    EXPECT_EQ(OpenFds(), before);
}

}  // namespace
}  // namespace fotomanta::test
