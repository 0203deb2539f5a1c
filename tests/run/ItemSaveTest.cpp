// Saving an item's planned pictures into its folder, the folders of a list run and the wait
// between pages, over the in-memory network and temporary folders.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/Cancelled.h"
#include "common/Error.h"
#include "common/Utf.h"
#include "platform/CancelSignal.h"
#include "platform/FileFaults.h"
#include "run/ItemListRun.h"
#include "run/ItemRun.h"
#include "support/FakeNetwork.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/Outcome.h"
#include "support/RunSite.h"
#include "support/TempDir.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

using test::Files;
using test::FilesIn;

// The files directly inside `folder`, its folders left out.
Files FilesOnlyIn(const std::filesystem::path& folder) {
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = test::ReadFile(entry.path());
    }
    return files;
}

const std::string kJpeg = test::PictureBytes("jpg", 64, 1);
const std::string kPng = test::PictureBytes("png", 64, 2);
const std::string kGif = test::PictureBytes("gif", 64, 3);

// Writes down where each picture went and what failed.
class SaveLog : public GalleryObserver {
public:
    void RunFolderCreated(const std::u16string&) override {}
    void PictureStarted(std::int32_t) override {}
    void PictureFetched(std::int32_t, const std::u16string&, std::span<const std::uint8_t>) override {}
    void PictureSaved(std::int32_t index, const std::u16string& path,
                      std::span<const std::uint8_t>) override {
        lines.push_back(std::to_string(index) + " " + Utf16ToUtf8(path));
    }
    void PictureFailed(std::int32_t index, const std::u16string& message) override {
        lines.push_back(std::to_string(index) + " failed: " + Utf16ToUtf8(message));
    }
    std::vector<std::string> lines;
};

class ItemSaveTest : public ::testing::Test {
protected:
    std::u16string Folder() const { return Utf8ToUtf16(dir.Path().string()); }
    std::string At(const std::string& relative) const { return (dir.Path() / relative).string(); }

    test::TempDir dir;
    test::FakeNetwork network;
    HttpClient http{network.MakeConnector()};
    SaveLog log;
};

TEST_F(ItemSaveTest, PicturesGoToTheirFoldersNamedByTheirBytes) {
    network.AddConnection({{test::Ok(kJpeg).bytes},
                           {test::Ok(kPng).bytes},
                           {test::NotFound().bytes},
                           {test::Ok(kGif).bytes},
                           {test::Ok(kJpeg).bytes}});
    const std::vector<PlannedPicture> plan = {{u"http://img.test/a", u"", u"1"},
                                              {u"http://img.test/b", u"颜色分类", u"红色"},
                                              {u"http://img.test/c", u"尺码", u"L"},
                                              {u"http://img.test/d", u"颜色分类", u"红色 (2)"},
                                              {u"http://img.test/e", u"详情", u"1"}};
    GalleryRunOptions options;
    options.observer = &log;
    const SavedPictures saved = SaveItemPictures(http, plan, Folder(), options);
    EXPECT_EQ(saved.saved, 4);
    EXPECT_EQ(saved.failed, 1);
    EXPECT_EQ(FilesOnlyIn(dir.Path()), (Files{{"1.jpg", kJpeg}}));
    EXPECT_EQ(FilesIn(dir.Path() / "颜色分类"), (Files{{"红色.png", kPng}, {"红色 (2).gif", kGif}}));
    EXPECT_EQ(FilesIn(dir.Path() / "详情"), (Files{{"1.jpg", kJpeg}}));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "尺码"))
        << "a group whose pictures all failed leaves no folder";
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"0 " + At("1.jpg"), "1 " + At("颜色分类/红色.png"),
                                        "2 failed: HTTP/1.1 404 Not Found",
                                        "3 " + At("颜色分类/红色 (2).gif"), "4 " + At("详情/1.jpg")}));
}

TEST_F(ItemSaveTest, FetchHookHandsOverBytesAndItsFailuresArePicturesFailures) {
    std::vector<std::string> asked;
    GalleryRunOptions options;
    options.observer = &log;
    options.fetch = [&](std::int32_t index, const std::u16string& address, ByteBuffer& into) {
        asked.push_back(std::to_string(index) + " " + Utf16ToUtf8(address));
        EXPECT_EQ(into.Size(), 0) << "the buffer comes empty";
        if (index == 1)
            throw Error(u"the preview's fetch failed");
        const std::string& bytes = index == 0 ? kPng : kGif;
        into.Write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    };
    const SavedPictures saved = SaveItemPictures(
        http, {{u"p0", u"", u"1"}, {u"p1", u"", u"2"}, {u"p2", u"详情", u"1"}}, Folder(), options);
    EXPECT_EQ(saved.saved, 2);
    EXPECT_EQ(saved.failed, 1);
    EXPECT_EQ(asked, (std::vector<std::string>{"0 p0", "1 p1", "2 p2"}));
    EXPECT_TRUE(network.Requests().empty()) << "the client is not asked when the hook fetches";
    EXPECT_EQ(FilesOnlyIn(dir.Path()), (Files{{"1.png", kPng}}));
    EXPECT_EQ(FilesIn(dir.Path() / "详情"), (Files{{"1.gif", kGif}}));
    EXPECT_EQ(log.lines.at(1), "1 failed: the preview's fetch failed");
}

TEST_F(ItemSaveTest, FolderThatCannotBeMadeEndsTheRunAndCancelStopsBetweenPictures) {
    {
        FileFaults faults;
        faults.directoryErrno = EACCES;
        const FileFaultScope scope(faults);
        network.AddConnection({{test::Ok(kJpeg).bytes}});
        const std::string failure = test::FailureOf([&] {
            SaveItemPictures(http, {{u"http://img.test/a", u"颜色分类", u"红色"}}, Folder());
        });
        EXPECT_EQ(failure.rfind("cannot create the folder " + At("颜色分类") + ": ", 0), 0u) << failure;
    }
    CancelSignal cancel;
    cancel.Raise();
    GalleryRunOptions options;
    options.cancel = &cancel;
    const std::size_t before = network.Requests().size();
    EXPECT_THROW(SaveItemPictures(http, {{u"http://img.test/b", u"", u"1"}}, Folder(), options), Cancelled);
    EXPECT_EQ(network.Requests().size(), before);
}

ItemPage Item(std::u16string id, std::u16string title) {
    ItemPage page;
    page.item = std::move(id);
    page.title = std::move(title);
    page.gallery = {u"g"};
    return page;
}

TEST_F(ItemSaveTest, ListRunMakesItsRunFolderWithTheFirstItemAndOneFolderPerItem) {
    ItemListRun run(Folder(), [] { return TimeOfDay{12, 0, 1}; });
    EXPECT_TRUE(run.RunFolder().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "主图12-00-01")) << "no run folder before an item";

    const ItemPage first = Item(u"101", u"黑/白 T恤");
    EXPECT_EQ(run.EarlierPage(first, u"a.html"), u"");
    EXPECT_EQ(Utf16ToUtf8(run.CreateItemFolder(first, u"a.html", 1)), At("主图12-00-01/101 黑_白 T恤"));
    EXPECT_EQ(Utf16ToUtf8(run.RunFolder()), At("主图12-00-01"));

    // The same item from another address is known by its id; a page without one by the page.
    EXPECT_EQ(run.EarlierPage(Item(u"101", u"other title"), u"b.html"), u"a.html");
    const ItemPage noId = Item(u"", u"");
    EXPECT_EQ(Utf16ToUtf8(run.CreateItemFolder(noId, u"c.html", 3)), At("主图12-00-01/page 3"));
    EXPECT_EQ(run.EarlierPage(noId, u"c.html"), u"c.html");
    EXPECT_EQ(run.EarlierPage(noId, u"d.html"), u"");

    // Two items whose names differ only in case get folders of their own.
    EXPECT_EQ(Utf16ToUtf8(run.CreateItemFolder(Item(u"", u"Shirt"), u"e.html", 4)), At("主图12-00-01/Shirt"));
    EXPECT_EQ(Utf16ToUtf8(run.CreateItemFolder(Item(u"", u"SHIRT"), u"f.html", 5)),
              At("主图12-00-01/SHIRT (2)"));

    // A second list in the same second takes the next run folder.
    ItemListRun again(Folder(), [] { return TimeOfDay{12, 0, 1}; });
    EXPECT_EQ(Utf16ToUtf8(again.CreateItemFolder(first, u"a.html", 1)), At("主图12-00-01 (2)/101 黑_白 T恤"));
}

TEST_F(ItemSaveTest, ListRunSaysWhyItsRunFolderCannotBeMade) {
    ItemListRun run(Utf8ToUtf16(At("missing")), [] { return TimeOfDay{12, 0, 1}; });
    EXPECT_EQ(test::FailureOf([&] { run.CreateItemFolder(Item(u"1", u""), u"a", 1); }),
              "cannot create the run folder in " + At("missing") + ": the save folder does not exist");
}

TEST(WaitBetweenPagesTest, WaitsItsTimeAndEndsAtOnceOnCancel) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    WaitBetweenPages(milliseconds(120), nullptr);
    EXPECT_GE(steady_clock::now() - start, milliseconds(120));

    CancelSignal cancel;
    std::thread raiser([&] {
        std::this_thread::sleep_for(milliseconds(50));
        cancel.Raise();
    });
    // An hour's wait: only the cancel can end it.
    EXPECT_THROW(WaitBetweenPages(hours(1), &cancel), Cancelled);
    raiser.join();
}

}  // namespace
}  // namespace fotomanta
