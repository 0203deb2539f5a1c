// fotomanta-cli --gallery --all over item pages whose groups, options and titles are hostile
// names, against the scripted shop on 127.0.0.1: the files on disk, each where the name rule and
// the one folder of names put it, and a list that goes to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/ItemPages.h"
#include "support/RunSite.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

namespace fs = std::filesystem;
using test::Files;
using test::Ok;
using test::PictureBytes;

// One picture of the hostile page: its group and name on the page, and the file it must become.
struct HostileOption {
    std::string group;
    std::string name;
    std::string file;
};

// After the gallery's 1.jpg and 2.png, each group and option name meets another name of the item's
// folder or the name rule. The option without a group comes after a group named for the file it
// becomes, 3.gif.
const HostileOption kOptions[] = {
    {"1.jpg", "1", "1.jpg (2)/1.jpg"},
    {"1.jpg", "详情", "1.jpg (2)/详情.jpg"},
    {"1", "CON", "1 (2)/CON_.jpg"},
    {"2.PNG", "com¹.x", "2.PNG (2)/com¹_.x.jpg"},
    {"3.gif", "NUL .txt", "3.gif (2)/NUL_ .txt.jpg"},
    {"", "", "3.gif"},
    {"详情", "CONIN$", "详情 (2)/CONIN$_.jpg"},
    {"CON", "..", "CON_/1.jpg"},
    {"com¹.x", "a/b", "com¹_.x/a_b.jpg"},
    {"NUL .txt", "Red", "NUL_ .txt/Red.jpg"},
    {"NUL .txt", "RED", "NUL_ .txt/RED (2).jpg"},
    {"CONIN$", "-rf", "CONIN$_/rf.jpg"},
    {"..", "x", "选项/x.jpg"},
    {"a/b", "conout$.log", "a_b/conout$_.log.jpg"},
    {"Colour", "z", "Colour/z.jpg"},
    {"COLOUR", "z", "COLOUR (2)/z.jpg"},
};

class HostileNamesCliTest : public ::testing::Test {
protected:
    // A page saved as `name` in the pages' folder; gives its path.
    std::string Page(const std::string& name, const std::string& text) {
        const fs::path path = m_pages.Path() / name;
        test::WriteFile(path, text);
        return path.string();
    }

    test::TempDir save;
    test::RunSite site;

private:
    test::TempDir m_pages;
};

TEST_F(HostileNamesCliTest, EveryPictureIsSavedUnderItsOwnNameAndTheListGoesToItsEnd) {
    test::ItemPageParts hostile{"7", "CON", {site.Picture("/g1.jpg"), site.Picture("/g2.png")}, {}, {}, {}};
    std::vector<test::Reply> answers;
    Files expected;
    const auto answer = [&](const std::string& file, const std::string& kind) {
        expected[file] = PictureBytes(kind, 200, static_cast<unsigned>(answers.size()));
        answers.push_back(Ok(expected[file]));
    };
    answer("7 CON/1.jpg", "jpg");
    answer("7 CON/2.png", "png");
    for (const HostileOption& option : kOptions) {
        const std::string address = site.Picture("/o" + std::to_string(answers.size()) + ".jpg");
        if (hostile.groups.empty() || hostile.groups.back().first != option.group)
            hostile.groups.push_back({option.group, {}});
        hostile.groups.back().second.push_back({option.name, address});
        answer("7 CON/" + option.file, option.file == "3.gif" ? "gif" : "jpg");
    }
    hostile.description = {site.Picture("/d1.jpg")};
    answer("7 CON/详情/1.jpg", "jpg");

    // A page with neither item id nor title: its <title> holds only the shop's name.
    std::string untitled = test::ItemPageText({"", "", {site.Picture("/u.jpg")}, {}, {}, {}});
    untitled.replace(untitled.find("<title></title>"), 15, "<title>-淘宝网</title>");
    answer("page 2/1.jpg", "jpg");
    // Titles that would begin with a hyphen or name a device.
    answer("新款/1.jpg", "jpg");
    answer("NUL_ .txt/1.jpg", "jpg");
    site.Answer(std::move(answers));

    const auto result = test::RunProgram(
        {FOTOMANTA_CLI, "--gallery", "--all", Page("hostile.html", test::ItemPageText(hostile)),
         Page("untitled.html", untitled),
         Page("dash.html", test::ItemPageText({"", "-新款", {site.Picture("/n.jpg")}, {}, {}, {}})),
         Page("device.html", test::ItemPageText({"", "NUL .txt", {site.Picture("/v.jpg")}, {}, {}, {}})),
         save.Path().string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const fs::path run = test::OnlyEntryIn(save.Path());
    ASSERT_FALSE(run.empty()) << result.err;
    const Files saved = test::FilesUnder(run);
    for (const auto& [file, bytes] : expected) {
        SCOPED_TRACE(file);
        if (const auto found = saved.find(file); found == saved.end())
            ADD_FAILURE() << "not saved";
        else
            EXPECT_EQ(found->second, bytes) << "another picture's bytes";
    }
    EXPECT_EQ(saved.size(), expected.size()) << "files saved besides";
}

}  // namespace
}  // namespace fotomanta
