// A gallery's pictures saved as 1, 2, … into a new run folder over the in-memory network: names
// by the bytes, refused answers, a failed picture that the run goes past, the cancel signal, the
// failures that end the run and the run folder's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/Cancelled.h"
#include "common/DecimalText.h"
#include "common/Error.h"
#include "common/Utf.h"
#include "platform/CancelSignal.h"
#include "platform/FileFaults.h"
#include "run/GalleryRun.h"
#include "run/ItemRun.h"
#include "support/FakeNetwork.h"
#include "support/FolderFiles.h"
#include "support/Outcome.h"
#include "support/RunSite.h"
#include "support/TempDir.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

using test::Files;
using test::FilesIn;

// The first bytes of real files of each kind, and a body behind them.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11) + "jpeg body";
const std::string kPng = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + "png body";
const std::string kGif = std::string("GIF89a\x01\0\x01\0\x80\0", 12) + "gif body";
const std::string kWebp = std::string("RIFF\x24\0\0\0WEBPVP8 ", 16) + "webp body";
// A format the run does not know by its signature (BMP); binary, so no text either.
const std::string kBmp = std::string("BM\x36\0\0\0\0\0\0\0\x36\0\0\0", 14) + "bmp body";

// An observer that writes down every call.
class RecordingObserver : public GalleryObserver {
public:
    void RunFolderCreated(const std::u16string&) override {}
    void PictureStarted(std::int32_t index) override {
        log.push_back("started " + std::to_string(index));
        if (cancelAt == index && cancel != nullptr)
            cancel->Raise();
    }
    void PictureFetched(std::int32_t index, const std::u16string& path,
                        std::span<const std::uint8_t> bytes) override {
        log.push_back("fetched " + std::to_string(index) + " " + Name(path) + " " +
                      std::to_string(bytes.size()));
        EXPECT_FALSE(std::filesystem::exists(Utf16ToUtf8(path))) << "told before the file is written";
    }
    void PictureSaved(std::int32_t index, const std::u16string& path,
                      std::span<const std::uint8_t> bytes) override {
        log.push_back("saved " + std::to_string(index) + " " + Name(path) + " " +
                      std::to_string(bytes.size()));
    }
    void PictureFailed(std::int32_t index, const std::u16string& message) override {
        log.push_back("failed " + std::to_string(index) + " " + Utf16ToUtf8(message));
    }

    std::vector<std::string> log;
    // Raises `cancel` as picture `cancelAt` starts.
    CancelSignal* cancel = nullptr;
    std::int32_t cancelAt = -1;

private:
    static std::string Name(const std::u16string& path) {
        return Utf16ToUtf8(path.substr(path.rfind(u'/') + 1));
    }
};

// The gallery's pictures as a plan: picture n is n.* at the top of the run folder.
std::vector<PlannedPicture> GalleryPlan(const std::vector<std::u16string>& pictures) {
    std::vector<PlannedPicture> plan;
    for (std::size_t index = 0; index < pictures.size(); ++index)
        plan.push_back({pictures[index], {}, DecimalText(static_cast<std::int64_t>(index) + 1)});
    return plan;
}

// How a run ended: its folder and its counts.
struct SavedRun {
    std::u16string runFolder;
    SavedPictures saved;
};

// A gallery run as the command line makes it: a new run folder in `saveFolder`, then the pictures.
SavedRun SaveInNewRunFolder(HttpClient& http, const std::vector<std::u16string>& pictures,
                            const std::u16string& saveFolder, const GalleryRunOptions& options) {
    SavedRun run;
    run.runFolder = CreateGalleryRunFolder(saveFolder, options.localTime);
    run.saved = SaveItemPictures(http, GalleryPlan(pictures), run.runFolder, options);
    return run;
}

class GalleryRunTest : public ::testing::Test {
protected:
    SavedRun Save(const std::vector<std::u16string>& pictures, const CancelSignal* cancel = nullptr) {
        GalleryRunOptions options;
        options.localTime = [] { return TimeOfDay{9, 5, 7}; };
        options.observer = &observer;
        options.cancel = cancel;
        return SaveInNewRunFolder(http, pictures, Utf8ToUtf16(dir.Path().string()), options);
    }
    std::filesystem::path RunFolder() const { return dir.Path() / "主图09-05-07"; }

    test::TempDir dir;
    test::FakeNetwork network;
    HttpClient http{network.MakeConnector()};
    RecordingObserver observer;
};

std::vector<std::u16string> Addresses(const std::vector<std::string>& paths) {
    std::vector<std::u16string> addresses;
    for (const std::string& path : paths)
        addresses.push_back(u"http://img.shop.test" + Utf8ToUtf16(path));
    return addresses;
}

TEST_F(GalleryRunTest, NamesEachPictureByItsOwnBytes) {
    // The address's extension lies where the bytes know better; unknown bytes keep the address's.
    network.AddConnection({{test::Ok(kJpeg).bytes},
                           {test::Ok(kPng).bytes},
                           {test::Ok(kGif).bytes},
                           {test::Ok(kWebp).bytes},
                           {test::Ok(kBmp).bytes},
                           {test::Ok(kBmp).bytes},
                           {test::Ok(kBmp).bytes}});
    const SavedRun result = Save(Addresses(
        {"/a.png", "/b.jpg_400x400.jpg", "/c", "/d.jpg?x=1.gif", "/e.BMP?size=2", "/f", "/g.toolongext"}));
    EXPECT_EQ(result.runFolder, Utf8ToUtf16(RunFolder().string()));
    EXPECT_EQ(result.saved.saved, 7);
    EXPECT_EQ(result.saved.failed, 0);
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", kJpeg},
                                           {"2.png", kPng},
                                           {"3.gif", kGif},
                                           {"4.webp", kWebp},
                                           {"5.bmp", kBmp},
                                           {"6.jpg", kBmp},
                                           {"7.jpg", kBmp}}));
    ASSERT_EQ(network.OpenedConnections().size(), 1u) << "one kept connection for the host";
    ASSERT_EQ(observer.log.size(), 3u * 7u);
    EXPECT_EQ(observer.log[0], "started 0");
    EXPECT_EQ(observer.log[1], "fetched 0 1.jpg " + std::to_string(kJpeg.size()));
    EXPECT_EQ(observer.log[2], "saved 0 1.jpg " + std::to_string(kJpeg.size()));
}

TEST_F(GalleryRunTest, AnswerThatIsNoPictureFailsThatPictureAndTheRunGoesOn) {
    const std::string notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";
    network.AddConnection(
        {{test::Ok(kJpeg).bytes},
         {test::Ok("", "image/jpeg").bytes},
         {test::Ok(kPng).bytes},
         {test::Ok("\xEF\xBB\xBF\n  <!DOCTYPE html><title>登录</title>", "text/html").bytes},
         {notFound},
         {test::Ok("please log in", "text/plain").bytes},
         {test::Ok(kGif).bytes}});
    const SavedRun result =
        Save(Addresses({"/1.jpg", "/2.jpg", "/3.jpg", "/4.jpg", "/5.jpg", "/6.jpg", "/7.jpg"}));
    EXPECT_EQ(result.saved.saved, 3);
    EXPECT_EQ(result.saved.failed, 4);
    // A failed picture leaves its number unused: 3.png is the third picture of the gallery. The
    // empty answer does not repeat the picture before it.
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", kJpeg}, {"3.png", kPng}, {"7.gif", kGif}}));
    const std::vector<std::string> failures{"failed 1 the answer is not a picture (an empty body)",
                                            "failed 3 the answer is not a picture (a web page)",
                                            "failed 4 HTTP/1.1 404 Not Found",
                                            "failed 5 the answer is not a picture (text)"};
    std::vector<std::string> seen;
    for (const std::string& line : observer.log) {
        if (line.rfind("failed ", 0) == 0)
            seen.push_back(line);
    }
    EXPECT_EQ(seen, failures);
    EXPECT_EQ(network.Requests().size(), 7u);
}

TEST_F(GalleryRunTest, ConnectionFailureOfOnePictureGoesOnWithTheNext) {
    network.AddConnection(
        {{test::Ok(kJpeg).bytes}, {"HTTP/1.1 200 OK\r\nContent-Le", InMemoryByteSource::Ending::Reset}});
    network.AddConnection({{test::Ok(kPng).bytes}});
    const SavedRun result = Save(Addresses({"/1.jpg", "/2.jpg", "/3.png"}));
    EXPECT_EQ(result.saved.saved, 2);
    EXPECT_EQ(result.saved.failed, 1);
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", kJpeg}, {"3.png", kPng}}));
    EXPECT_EQ(network.OpenedConnections().size(), 2u);
}

TEST_F(GalleryRunTest, CancelSignalEndsTheRunBetweenPictures) {
    CancelSignal cancel;
    observer.cancel = &cancel;
    observer.cancelAt = 1;
    network.AddConnection({{test::Ok(kJpeg).bytes}, {test::Ok(kPng).bytes}, {test::Ok(kGif).bytes}});
    // Raised as picture 2 starts: it is still fetched (the fake network does not watch the
    // signal), but the run stops before picture 3.
    EXPECT_THROW(Save(Addresses({"/1", "/2", "/3"}), &cancel), Cancelled);
    EXPECT_EQ(network.Requests().size(), 2u);
    EXPECT_EQ(FilesIn(RunFolder()).count("1.jpg"), 1u);
    EXPECT_EQ(FilesIn(RunFolder()).count("3.gif"), 0u);

    // Raised before the run: no picture is asked for.
    test::FakeNetwork untouched;
    HttpClient other{untouched.MakeConnector()};
    GalleryRunOptions options;
    options.cancel = &cancel;
    std::filesystem::create_directory(dir.Path() / "again");
    EXPECT_THROW(
        SaveInNewRunFolder(other, Addresses({"/1"}), Utf8ToUtf16((dir.Path() / "again").string()), options),
        Cancelled);
    EXPECT_TRUE(untouched.Requests().empty());
}

TEST_F(GalleryRunTest, RunFolderOrFileThatCannotBeWrittenEndsTheRun) {
    // The save folder is missing: said in words, nothing asked for.
    const std::string missing = (dir.Path() / "missing").string();
    GalleryRunOptions options;
    options.localTime = [] { return TimeOfDay{9, 5, 7}; };
    EXPECT_EQ(
        test::FailureOf([&] { SaveInNewRunFolder(http, Addresses({"/1"}), Utf8ToUtf16(missing), options); }),
        "cannot create the run folder in " + missing + ": the save folder does not exist");
    EXPECT_TRUE(network.Requests().empty());

    // The second file cannot be made: the third picture is never fetched.
    network.AddConnection({{test::Ok(kJpeg).bytes}, {test::Ok(kPng).bytes}, {test::Ok(kGif).bytes}});
    FileFaults faults;
    faults.createAt = 2;
    faults.createErrno = ENOSPC;
    const FileFaultScope scope(faults);
    const std::string failure = test::FailureOf([&] { Save(Addresses({"/1", "/2", "/3"})); });
    EXPECT_EQ(failure.rfind("Cannot create file \"" + (RunFolder() / "2.png").string() + "\". ", 0), 0u)
        << failure;
    EXPECT_EQ(network.Requests().size(), 2u);
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", kJpeg}}));
}

TEST_F(GalleryRunTest, RunOfTheSameSecondTakesTheNextNumber) {
    // Two runs (a window and a script) that start in the same second each get a folder of their own.
    std::filesystem::create_directory(RunFolder());
    std::filesystem::create_directory(dir.Path() / "主图09-05-07 (2)");
    network.AddConnection({{test::Ok(kJpeg).bytes}});
    const SavedRun result = Save(Addresses({"/1"}));
    const std::filesystem::path third = dir.Path() / "主图09-05-07 (3)";
    EXPECT_EQ(Utf16ToUtf8(result.runFolder), third.string());
    EXPECT_EQ(FilesIn(third), (Files{{"1.jpg", kJpeg}}));
    EXPECT_TRUE(FilesIn(RunFolder()).empty());
}

}  // namespace
}  // namespace fotomanta
