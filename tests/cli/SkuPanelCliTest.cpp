// fotomanta-cli --gallery --all on a saved page of today's layout whose options carry pictures,
// against the scripted shop on 127.0.0.1: each option's picture saved under its group and name, once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunProgram.h"
#include "support/Fixture.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/RunSite.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

namespace fs = std::filesystem;
using test::Files;
using test::Ok;
using test::PictureBytes;

TEST(SkuPanelCliTest, OptionPicturesOfBothBuildsAreSavedByGroupAndNameOnce) {
    test::RunSite site;
    test::TempDir pages;
    test::TempDir save;
    // The fixture names its pictures on SITE, which stands for the scripted shop.
    std::string page = test::ReadFixture("today-layout/sku-panel-pictures.html");
    const std::string origin = site.Picture("");
    for (std::size_t at = page.find("SITE"); at != std::string::npos;
         at = page.find("SITE", at + origin.size()))
        page.replace(at, 4, origin);
    const fs::path path = pages.Path() / "item.html";
    test::WriteFile(path, page);

    const std::string main = PictureBytes("jpg", 300, 1), side = PictureBytes("jpg", 300, 2),
                      red = PictureBytes("jpg", 300, 3), black = PictureBytes("png", 300, 4),
                      desc = PictureBytes("jpg", 300, 5);
    site.Answer({Ok(main), Ok(side), Ok(red), Ok(black, "image/png"), Ok(desc)});
    // The scripted site answers requests in the order they come: one picture at a time.
    const auto result = test::RunProgram(
        {FOTOMANTA_CLI, "--gallery", "--parallel-max", "1", "--all", path.string(), save.Path().string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const fs::path run = test::OnlyEntryIn(save.Path());
    ASSERT_FALSE(run.empty()) << result.err;
    EXPECT_EQ(test::FilesUnder(run), (Files{{"1.jpg", main},
                                            {"2.jpg", side},
                                            {"颜色分类/红色.jpg", red},
                                            {"颜色分类/黑色.png", black},
                                            {"详情/1.jpg", desc}}))
        << result.err;
    // Full size: the panel's size suffixes are gone, and skuBase's repeats were not fetched.
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests.at(2).head.rfind("GET /O1CN01red.jpg HTTP/1.1", 0), 0u) << requests.at(2).head;
    EXPECT_EQ(requests.at(3).head.rfind("GET /O1CN01black.png HTTP/1.1", 0), 0u) << requests.at(3).head;
}

}  // namespace
}  // namespace fotomanta
