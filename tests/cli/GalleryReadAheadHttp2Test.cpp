// fotomanta-cli --gallery over HTTP/2 against the scripted server of the tests (python's h2 over
// TLS, the shop's host reached through --resolve; pages and descriptions over HTTP/1.1 from the
// same server), which holds an answer back until the request it waits for has come: a list's next
// page's pictures are asked for while the last picture of the page before is still on its way,
// with the cookies either page set, and none of an item taken already; an item's pictures go out
// while its description is being fetched. What the run shows and saves stays as when each page is
// fetched in its turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Http2FaultServerTest.h"
#include "RunProgram.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/ItemPages.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

namespace fs = std::filesystem;
using test::Files;
using test::Lines;

// The server's pictures: /p/7 to /p/12 are the first page's, /p/1 to /p/6 the second's.
constexpr int kPictures = 12;

class GalleryReadAheadHttp2Test : public test::Http2FaultServerTest {
protected:
    void SetUp() override {
        Http2FaultServerTest::SetUp();
        if (IsSkipped())
            return;
        for (int n = 1; n <= kPictures; ++n) {
            m_pictures.push_back(test::PictureBytes("jpg", 30'000 + 100 * static_cast<std::size_t>(n),
                                                    static_cast<unsigned>(n)));
            test::WriteFile(Served() / std::to_string(n), m_pictures.back());
        }
        // A description that names no picture, at Address("/desc").
        test::WriteFile(Served() / "desc", test::DescriptionAnswerText("<p>说明</p>"));
    }

    std::string Picture(int n) const { return Address("/p/" + std::to_string(n)); }
    // The addresses of pictures `from` to `to`, in that order.
    std::vector<std::string> Pictures(int from, int to) const {
        std::vector<std::string> addresses;
        for (int n = from; n <= to; ++n)
            addresses.push_back(Picture(n));
        return addresses;
    }
    const std::string& Bytes(int n) const { return m_pictures[static_cast<std::size_t>(n - 1)]; }
    // Writes the page `name` in the pages' folder; gives its path.
    std::string Page(const std::string& name, const test::ItemPageParts& parts) {
        const fs::path path = m_pages.Path() / name;
        test::WriteFile(path, test::ItemPageText(parts));
        return path.string();
    }
    // Runs the list of `arguments` into the save folder.
    test::ProgramResult SaveList(std::vector<std::string> arguments) const {
        arguments.push_back(m_save.Path().string());
        return Cli(arguments);
    }
    fs::path RunFolder() const { return test::OnlyEntryIn(m_save.Path()); }
    void EmptySaveFolder() const {
        fs::remove_all(m_save.Path());
        fs::create_directory(m_save.Path());
    }
    // How often the server was asked for `path` over HTTP/2 (its lines are "CONNECTION PATH").
    long Asked(const std::string& path) const {
        const auto lines = Log("requests.log");
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind("http/1.1 ", 0) != 0 && line.substr(line.find(' ') + 1) == path;
        });
    }

private:
    test::TempDir m_pages;
    test::TempDir m_save;
    std::vector<std::string> m_pictures;
};

// The piped lines of a page of `count` pictures that all end without a failure.
std::string ProgressLines(int page, const std::string& name, int count) {
    std::string lines = "page " + std::to_string(page) + "/2 " + name + "\n";
    for (int done = 0; done <= count; ++done)
        lines += "progress " + std::to_string(done) + "/" + std::to_string(count) + "\n";
    return lines;
}

TEST_F(GalleryReadAheadHttp2Test, NextPagesPicturesGoOutWhileTheLastOfThePageBeforeIsHeld) {
    struct Case {
        const char* fault;   // besides "ahead", which holds /p/12 until a picture of page 2 is asked for
        int failed;          // the picture of page 2 that fails, 0: none
        std::string reason;  // as the line gives it
        // What failed ahead and went again in its turn; none: how often each went is not known.
        std::optional<std::vector<std::string>> askedTwice;
        int connections;
    };
    const Case cases[] = {
        {"", 0, "", std::vector<std::string>{}, 1},
        {"notfound", 2, "HTTP/2 404.", std::vector<std::string>{"/p/2"}, 1},
        {"reset", 3, "the server reset the stream (INTERNAL_ERROR)", std::vector<std::string>{"/p/3"}, 1},
        // The redirect that came ahead is followed in its turn.
        {"redirect", 0, "", std::vector<std::string>{"/p/6"}, 1},
        // The connection closes in the middle of /p/5, asked for ahead: what it had not answered
        // whole, of either page, goes again on a new one.
        {"cut", 0, "", std::nullopt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("ahead+") + c.fault);
        EmptySaveFolder();
        Serve(std::string("ahead") + (*c.fault != '\0' ? std::string("+") + c.fault : ""));
        const std::vector<std::string> first = Pictures(7, 12), second = Pictures(1, 6);
        const std::string a = Page("a.html", {"11", "a", first, {}, {}, {}});
        // Once page 2's description is asked for, its pictures are known to the read-ahead.
        const std::string b = Page("b.html", {"12", "b", second, {}, {}, Address("/desc")});

        const auto result = SaveList({"--details", a, b});
        EXPECT_EQ(result.exitCode, c.failed == 0 ? 0 : 1) << result.err;
        const auto held = Log("ahead.log");
        ASSERT_EQ(held.size(), 1u) << test::ReadFile(Served() / "requests.log");
        EXPECT_EQ(held[0].rfind("ahead /p/", 0), 0u)
            << held[0] << ": page 2's pictures were asked for only after page 1's had all come";

        Files expected;
        for (int n = 7; n <= 12; ++n)
            expected["11 a/" + std::to_string(n - 6) + ".jpg"] = Bytes(n);
        for (int n = 1; n <= 6; ++n) {
            if (n != c.failed)
                expected["12 b/" + std::to_string(n) + ".jpg"] = Bytes(n);
        }
        EXPECT_TRUE(test::FilesUnder(RunFolder()) == expected) << "each file whole under its own name";

        // The pages' lines in the list's order; a failure on a line of its own among page 2's.
        std::string err = result.err;
        const std::string failure = c.failed == 0
                                        ? std::string()
                                        : "fotomanta-cli: " + b + ": picture " + std::to_string(c.failed) +
                                              " of 6 (" + Picture(c.failed) + "): " + c.reason + "\n";
        if (!failure.empty()) {
            const auto at = err.find(failure);
            ASSERT_NE(at, std::string::npos) << err;
            EXPECT_GT(at, err.find("page 2/2 ")) << err;
            err.erase(at, failure.size());
            EXPECT_EQ(err.find(failure), std::string::npos) << "told once as it comes\n" << result.err;
        }
        const std::string progress = ProgressLines(1, a, 6) + ProgressLines(2, b, 6);
        ASSERT_EQ(err.substr(0, progress.size()), progress) << result.err;
        const auto summary = Lines(err.substr(progress.size()));
        const std::string saved = std::string(c.failed == 0 ? "2" : "1") + " of 2 pages saved in " +
                                  RunFolder().string() +
                                  (c.failed == 0 ? " (12 pictures)" : " (11 pictures)");
        const std::vector<std::string> end =
            c.failed == 0 ? std::vector<std::string>{"fotomanta-cli: " + saved}
                          : std::vector<std::string>{"fotomanta-cli: " + saved + "; 1 failed",
                                                     "fotomanta-cli: " + b + ": 1 of 6 pictures failed."};
        EXPECT_EQ(summary, end) << result.err;

        // What came ahead whole is not asked for again; what failed is, once.
        for (int n = 1; n <= kPictures && c.askedTwice; ++n) {
            const std::string path = "/p/" + std::to_string(n);
            const bool twice = std::count(c.askedTwice->begin(), c.askedTwice->end(), path) != 0;
            EXPECT_EQ(Asked(path), twice ? 2 : 1) << path;
        }
        EXPECT_EQ(Log("connections.log").size(), static_cast<std::size_t>(c.connections))
            << "page 2 goes on page 1's connection";
    }
}

TEST_F(GalleryReadAheadHttp2Test, NextPagesCookieGoesWithItsPicturesAskedForAhead) {
    Serve("ahead");
    // The pages come by address over HTTP/1.1, /item/N setting the cookie itemN=N.
    const std::vector<std::string> first = Pictures(7, 12), second = Pictures(1, 6);
    test::WriteFile(Served() / "item-1", test::ItemPageText({"11", "a", first, {}, {}, {}}));
    test::WriteFile(Served() / "item-2", test::ItemPageText({"12", "b", second, {}, {}, Address("/desc")}));
    const auto result = SaveList({"--details", Address("/item/1"), Address("/item/2")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test::FilesUnder(RunFolder()).size(), 12u);
    const auto held = Log("ahead.log");
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].rfind("ahead /p/", 0), 0u) << held[0];
    // As when page 2 is read in its turn: its pictures go with its own cookie and page 1's.
    std::vector<std::string> expected;
    for (int n = 1; n <= kPictures; ++n)
        expected.push_back("/p/" + std::to_string(n) + (n >= 7 ? " item1=1" : " item1=1; item2=2"));
    auto cookies = Log("cookies.log");
    std::sort(cookies.begin(), cookies.end(), [](const std::string& x, const std::string& y) {
        return std::stoi(x.substr(3)) < std::stoi(y.substr(3));
    });
    EXPECT_EQ(cookies, expected);
}

TEST_F(GalleryReadAheadHttp2Test, CookieThePageBeforeSetsWhileTheNextIsReadIsNotUndone) {
    // Page 1's last picture sets item1 anew once page 2 has been read with the older item1, and
    // picture 2 of page 2, a 404 ahead, goes again in its turn after page 1's pictures.
    Serve("ahead+recookie+notfound");
    test::WriteFile(Served() / "item-1", test::ItemPageText({"11", "a", Pictures(7, 12), {}, {}, {}}));
    test::WriteFile(Served() / "item-2",
                    test::ItemPageText({"12", "b", Pictures(1, 6), {}, {}, Address("/desc")}));
    const auto result = SaveList({"--details", Address("/item/1"), Address("/item/2")});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(test::FilesUnder(RunFolder()).size(), 11u);
    std::vector<std::string> again;
    for (const std::string& line : Log("cookies.log")) {
        if (line.rfind("/p/2 ", 0) == 0)
            again.push_back(line);
    }
    ASSERT_EQ(again.size(), 2u) << "ahead, and in its turn";
    EXPECT_EQ(again.back(), "/p/2 item1=again; item2=2") << "as when page 2 is read after page 1's pictures";
}

TEST_F(GalleryReadAheadHttp2Test, ItemTakenEarlierIsNotAskedForAhead) {
    // The repeat's description names picture 13, and comes only once page 1's pictures are on
    // their way: the read-ahead learns of picture 13 while a fetch could still send it.
    Serve("holddesc");
    test::WriteFile(Served() / "13", test::PictureBytes("jpg", 30'000, 13));
    test::WriteFile(Served() / "desc",
                    test::DescriptionAnswerText("<p><img src=\"" + Picture(13) + "\"></p>"));
    const std::vector<std::string> first = Pictures(7, 12), second = Pictures(1, 6);
    const std::string a = Page("a.html", {"11", "a", first, {}, {}, {}});
    const std::string again = Page("again.html", {"11", "a", first, {}, {}, Address("/desc")});
    const std::string c = Page("c.html", {"12", "c", second, {}, {}, {}});
    const auto result = SaveList({"--details", a, again, c});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test::FilesUnder(RunFolder()).size(), 12u);
    EXPECT_NE(result.err.find("fotomanta-cli: " + again + " is item 11 again, saved from " + a +
                              "; not saved twice\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(Log("desc.log"), std::vector<std::string>{"after /p/7"});
    for (int n = 1; n <= 13; ++n) {
        EXPECT_EQ(Asked("/p/" + std::to_string(n)), n == 13 ? 0 : 1)
            << "the repeat's pictures are not fetched: " << n;
    }
}

TEST_F(GalleryReadAheadHttp2Test, ItemsPicturesGoOutWhileItsDescriptionIsFetched) {
    Serve("holddesc");
    // The description comes over HTTP/1.1 from the same host; it names pictures 4 and 5.
    test::WriteFile(Served() / "desc",
                    test::DescriptionAnswerText("<p><img src=\"" + Picture(4) + "\"><img src=\"" +
                                                Picture(5) + "\"></p>"));
    const std::string page = Page(
        "a.html",
        {"21", "d", {Picture(1), Picture(2)}, {{"颜色分类", {{"红色", Picture(3)}}}}, {}, Address("/desc")});
    const auto result = SaveList({"--all", page});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(test::FilesUnder(RunFolder()) == (Files{{"1.jpg", Bytes(1)},
                                                        {"2.jpg", Bytes(2)},
                                                        {"颜色分类/红色.jpg", Bytes(3)},
                                                        {"详情/1.jpg", Bytes(4)},
                                                        {"详情/2.jpg", Bytes(5)}}))
        << result.err;
    const auto held = Log("desc.log");
    ASSERT_EQ(held.size(), 1u) << test::ReadFile(Served() / "requests.log");
    EXPECT_TRUE(held[0] == "after /p/1" || held[0] == "after /p/2" || held[0] == "after /p/3")
        << held[0] << ": the page's own pictures went out only after its description had come";
    EXPECT_EQ(Log("connections.log").size(), 1u) << "the pictures' connection opened ahead is the one used";
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(Asked("/p/" + std::to_string(n)), 1) << n;
    }
}

}  // namespace
}  // namespace fotomanta
