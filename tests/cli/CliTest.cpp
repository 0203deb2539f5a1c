#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ChildProcess.h"
#include "support/FolderFiles.h"
#include "support/RunSite.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

using test::LastLine;
using test::Ok;
using test::ReadFile;
using test::Reply;

// Runs fotomanta-cli against a scripted shop, with an opener that records its arguments.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_opener = m_tools.Path() / "opener.sh";
        m_record = m_tools.Path() / "argv.txt";
        std::ofstream(m_opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > "
                                << m_record << ".part\nmv " << m_record << ".part " << m_record << "\n";
        std::filesystem::permissions(m_opener, std::filesystem::perms::owner_all);
    }

    test::ProgramResult Cli(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), FOTOMANTA_CLI);
        return test::RunProgram(arguments, {"FOTOMANTA_OPENER=" + m_opener.string()});
    }

    // Serves the item page listing `count` pictures, then `pictures`.
    void Serve(int count, std::vector<Reply> pictures) {
        std::vector<std::string> links;
        for (int i = 1; i <= count; ++i)
            links.push_back(site.Picture("/" + std::to_string(i) + ".jpg"));
        std::vector<Reply> replies{Ok(test::ItemPageWith(links, site.Picture("/decoy.jpg")), "text/html")};
        for (Reply& picture : pictures)
            replies.push_back(std::move(picture));
        site.Answer(std::move(replies));
    }

    // What the opener recorded, waiting at most five seconds for it.
    std::string Opened() const {
        for (int i = 0; i < 500 && !std::filesystem::exists(m_record); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ReadFile(m_record);
    }

    test::TempDir save;
    test::RunSite site;

private:
    test::TempDir m_tools;
    std::filesystem::path m_opener;
    std::filesystem::path m_record;
};

TEST_F(CliTest, WrongArgumentsExitWithTwo) {
    // Nothing may reach the shop or the save folder; a refusal that fails would ask only our server.
    const std::string folder = save.Path().string();
    const std::vector<std::vector<std::string>> cases{{},
                                                      {"--frobnicate", "x"},
                                                      {"a", "b", "c"},
                                                      {"--list"},
                                                      {site.ItemPage() + "\xff", folder},
                                                      {"--list", site.ItemPage() + "\xc0\x80"},
                                                      {site.ItemPage(), folder + "/\xed\xa0\x80"}};
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.empty() ? "(none)" : arguments.front());
        const auto result = Cli(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("usage: fotomanta-cli"), std::string::npos) << result.err;
        const bool utf8 = std::all_of(arguments.begin(), arguments.end(), [](const std::string& a) {
            return a.find_first_of("\xff\xc0\xed") == std::string::npos;
        });
        EXPECT_EQ(result.err.find("not UTF-8") == std::string::npos, utf8) << result.err;
        EXPECT_TRUE(result.out.empty());
    }
    EXPECT_TRUE(site.Requests().empty());
    EXPECT_TRUE(std::filesystem::is_empty(save.Path()));
}

TEST_F(CliTest, HelpExplainsTheExitCodes) {
    const auto result = Cli({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    for (const char* part : {"--list", "--open", "SAVE_FOLDER", "Exit status", "FOTOMANTA_OPENER"}) {
        EXPECT_NE(result.out.find(part), std::string::npos) << part;
    }
}

TEST_F(CliTest, EmptyAddressIsTheReminder) {
    const auto result = Cli({"", save.Path().string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "提醒: 请先添加淘宝地址!!\n");
    EXPECT_TRUE(site.Requests().empty());
    EXPECT_TRUE(std::filesystem::is_empty(save.Path()));
}

TEST_F(CliTest, RunPrintsProgressAndEndsWithTheRunFolder) {
    Serve(3, {Ok("one"), Ok("two"), Ok("three")});
    const auto result = Cli({site.ItemPage(), save.Path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err,
              "progress 2/8\nprogress 2/3\nprogress 3/3\nprogress 3/3\nprogress 3/3\nprogress 3/3\n"
              "确认: 图片下载完毕，是否打开\n");
    const std::filesystem::path runFolder = LastLine(result.out);
    EXPECT_EQ(runFolder.parent_path(), save.Path());
    EXPECT_EQ(runFolder.filename().string().rfind("主图", 0), 0u) << runFolder;
    EXPECT_EQ(ReadFile(runFolder / "1.jpg"), "one");
    EXPECT_EQ(ReadFile(runFolder / "3.jpg"), "three");
}

TEST_F(CliTest, OpenAnswersOkAndOpensTheSaveFolder) {
    Serve(1, {Ok("one")});
    const std::string folder = save.Path().string() + "/";
    const auto result = Cli({"--open", site.ItemPage(), folder});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Opened(), "[" + folder + "]\n");
    EXPECT_EQ(LastLine(result.out).rfind(folder + "/主图", 0), 0u)
        << "two separators in a row: " << result.out;
}

TEST_F(CliTest, ListPrintsTheLinksAndWritesNothing) {
    const std::vector<std::string> links{site.Picture("/1.jpg"), site.Picture("/主图/2.jpg"),
                                         site.Picture("/1.jpg")};
    site.Answer({Ok(test::ItemPageWith(links, site.Picture("/decoy.jpg")), "text/html; charset=utf-8")});
    const auto result = Cli({"--list", site.ItemPage(), save.Path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, links[0] + "\n" + links[1] + "\n" + links[2] + "\n") << "UTF-8, in page order";
    EXPECT_TRUE(std::filesystem::is_empty(save.Path()));
    EXPECT_EQ(site.Requests().size(), 1u);
}

TEST_F(CliTest, FailureShowsItsMessageAsTheFailureDisplayDoes) {
    struct Case {
        const char* name;
        std::vector<Reply> page;  // empty: the connection closes without an answer
        std::string saveFolder;
        std::string lastLine;  // the message on stderr; a prefix when it ends in "*"
    };
    const std::string missing = (save.Path() / "missing").string();
    const Case cases[] = {
        {"page connection closed", {}, save.Path().string(), "Connection Closed Gracefully."},
        {"save folder missing",
         {Ok(test::ItemPageWith({}, site.Picture("/d.jpg")), "text/html")},
         missing,
         "Invalid file name - " + missing + "/主图*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.Answer(c.page);
        const auto result = Cli({site.ItemPage(), c.saveFolder});
        EXPECT_EQ(result.exitCode, 1);
        const std::string last = LastLine(result.err);
        if (c.lastLine.back() == '*') {
            EXPECT_EQ(last.rfind(c.lastLine.substr(0, c.lastLine.size() - 1), 0), 0u) << last;
            EXPECT_EQ(last.back(), '.') << "the failure display appends a full stop";
        } else {
            EXPECT_EQ(last, c.lastLine);
        }
        EXPECT_TRUE(result.out.empty());
        EXPECT_EQ(result.err.find("确认"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace fotomanta
