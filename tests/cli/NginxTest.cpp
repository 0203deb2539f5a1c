#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "RunProgram.h"
#include "support/FolderFiles.h"
#include "support/LoopbackNginx.h"
#include "support/RunSite.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

using test::LastLine;
using test::ReadFile;

// nginx on loopback serving the item page and its pictures.
class NginxTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access(test::LoopbackNginx::kProgram, X_OK) != 0)
            GTEST_SKIP() << test::LoopbackNginx::kProgram << " is not installed";
        m_nginx = std::make_unique<test::LoopbackNginx>(
            "    charset utf-8;\n    types { text/html htm; image/jpeg jpg; }\n");
        ASSERT_TRUE(m_nginx->Ready()) << m_nginx->ErrorLog();
        std::filesystem::create_directories(Root() / "p");
    }

    std::filesystem::path Root() const { return m_nginx->Root(); }
    std::string Base() const { return m_nginx->HostAndPort(); }

    std::unique_ptr<test::LoopbackNginx> m_nginx;
};

TEST_F(NginxTest, DownloadsEveryPictureOfTheItemPage) {
    std::string pictures[3] = {std::string(70000, 'a') + "end", "short", std::string("\xff\xd8\0\xff", 4)};
    std::vector<std::string> links;
    for (int i = 0; i < 3; ++i) {
        std::ofstream(Root() / "p" / (std::to_string(i + 1) + ".jpg"), std::ios::binary) << pictures[i];
        links.push_back("http://img@" + Base() + "/p/" + std::to_string(i + 1) + ".jpg");
    }
    std::ofstream(Root() / "item.taobao.htm")
        << test::ItemPageWith(links, "http://img@" + Base() + "/p/none.jpg");

    test::TempDir save;
    const auto result =
        test::RunProgram({FOTOMANTA_CLI, "http://" + Base() + "/item.taobao.htm", save.Path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::filesystem::path runFolder = LastLine(result.out);
    EXPECT_EQ(runFolder.parent_path(), save.Path());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(ReadFile(runFolder / (std::to_string(i + 1) + ".jpg")), pictures[i]);
    }
}

TEST_F(NginxTest, MissingPictureEndsTheRunWithFilesBeforeIt) {
    std::ofstream(Root() / "p" / "1.jpg", std::ios::binary) << "first";
    const std::vector<std::string> links{"http://img@" + Base() + "/p/1.jpg",
                                         "http://img@" + Base() + "/p/2.jpg"};
    std::ofstream(Root() / "item.taobao.htm")
        << test::ItemPageWith(links, "http://img@" + Base() + "/p/none.jpg");

    test::TempDir save;
    const auto result =
        test::RunProgram({FOTOMANTA_CLI, "http://" + Base() + "/item.taobao.htm", save.Path().string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("404"), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty());
    std::vector<std::filesystem::path> folders(std::filesystem::directory_iterator(save.Path()), {});
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(ReadFile(folders[0] / "1.jpg"), "first");
    EXPECT_FALSE(std::filesystem::exists(folders[0] / "2.jpg"));
}

}  // namespace
}  // namespace fotomanta
