#include <errno.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FaultRunTest.h"
#include "platform/FileFaults.h"

namespace fotomanta::test {
namespace {

constexpr int kCount = 5;
constexpr std::size_t kKiB = 1024;

std::vector<Step> PicturesOf(const std::vector<std::string>& bodies) {
    std::vector<Step> steps;
    for (const std::string& body : bodies)
        steps.push_back(Send(LengthHead(body.size()) + body));
    return steps;
}

// Three pictures of 100 000 bytes each: the first two fit on a disk of 256 KiB, the third does not.
const std::vector<std::string> kLargePictures{PictureBytes(1, 100'000), PictureBytes(2, 100'000),
                                              PictureBytes(3, 100'000)};

class FullDiskTest : public FaultRunTest {
protected:
    void PrepareSaveFolder() override { MountTmpfs(256 * kKiB, false); }

    // Picture 3 failed to be written whole: the state the run leaves.
    void ExpectThirdWrittenShort() {
        EXPECT_EQ(window.positions, (std::vector<std::int32_t>{2, 3, 4, 5}));
        EXPECT_FALSE(Asked());
        EXPECT_EQ(PictureRequests(), 3u);
        const Files files = FilesIn(RunFolder());
        ASSERT_EQ(files.size(), 3u);
        EXPECT_EQ(files.at("1.jpg"), kLargePictures[0]);
        EXPECT_EQ(files.at("2.jpg"), kLargePictures[1]);
        const std::string& third = files.at("3.jpg");
        EXPECT_LT(third.size(), kLargePictures[2].size());
        EXPECT_EQ(third, kLargePictures[2].substr(0, third.size())) << "what was written, from the start";
    }
};

TEST_F(FullDiskTest, DiskFillsUpDuringAPicture) {
    Serve(kCount, PicturesOf(kLargePictures));
    EXPECT_EQ(RunAndTakeFailure(), "Stream write error");
    ExpectThirdWrittenShort();
}

// The same fault through the file layer's seam, so that it is covered where no tmpfs can be mounted.
TEST_F(FaultRunTest, DiskFillsUpDuringAPictureThroughTheFileLayer) {
    Serve(kCount, PicturesOf({"first", "second", "the third picture"}));
    FileFaults faults;
    faults.shortWriteAt = 3;
    faults.writeLimit = 9;
    const FileFaultScope scope(faults);
    EXPECT_EQ(RunAndTakeFailure(), "Stream write error");
    EXPECT_EQ(FilesIn(RunFolder()), (Files{{"1.jpg", "first"}, {"2.jpg", "second"}, {"3.jpg", "the third"}}));
    EXPECT_EQ(window.positions, (std::vector<std::int32_t>{2, 3, 4, 5}));
    EXPECT_FALSE(Asked());
}

// Faults at the run folder stop the run there: the list is filled, the bar shows the values of
// the page fetch and the extraction, no picture is fetched and no folder made.
class RunFolderFaultTest : public FaultRunTest {
protected:
    void ExpectStoppedAtTheRunFolder() {
        EXPECT_FALSE(Asked());
        EXPECT_EQ(window.list.Count(), kCount);
        EXPECT_EQ(window.progress.Max(), kCount);
        EXPECT_EQ(window.positions, (std::vector<std::int32_t>{2, 3}));
        EXPECT_EQ(PictureRequests(), 0u);
        EXPECT_TRUE(std::filesystem::is_empty(saveFolder)) << "no run folder";
    }
};

class ReadOnlySaveFolderTest : public RunFolderFaultTest {
protected:
    void PrepareSaveFolder() override { MountTmpfs(64 * kKiB, true); }
};

TEST_F(ReadOnlySaveFolderTest, RunFailsAtTheRunFolder) {
    Serve(kCount, {});
    // EROFS is ERROR_WRITE_PROTECT (19), which has no text of its own.
    EXPECT_EQ(RunAndTakeFailure(), "I/O error 19");
    ExpectStoppedAtTheRunFolder();
}

TEST_F(RunFolderFaultTest, ReadOnlySaveFolderThroughTheFileLayer) {
    Serve(kCount, {});
    FileFaults faults;
    faults.directoryErrno = EROFS;
    const FileFaultScope scope(faults);
    EXPECT_EQ(RunAndTakeFailure(), "I/O error 19");
    ExpectStoppedAtTheRunFolder();
}

// A folder taken away while the run goes on: the shop removes the run folder, or the whole save
// folder, before it answers picture 2.
class RemovedFolderTest : public FaultRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RemovedFolderTest, NextPictureCannotBeCreated) {
    const bool saveFolderToo = GetParam();
    const std::filesystem::path gone = saveFolderToo ? saveFolder : RunFolder();
    Serve(kCount, {Send(LengthHead(5) + "first"),
                   Before([gone] { std::filesystem::remove_all(gone); }, Send(LengthHead(6) + "second")),
                   Send(LengthHead(5) + "third")});

    EXPECT_EQ(RunAndTakeFailure(),
              "Cannot create file \"" + (RunFolder() / "2.jpg").string() + "\". No such file or directory");
    EXPECT_EQ(window.list.Count(), kCount);
    EXPECT_EQ(window.positions, (std::vector<std::int32_t>{2, 3, 4}));
    EXPECT_FALSE(Asked());
    EXPECT_EQ(PictureRequests(), 2u) << "no picture after the failing one";
    // File 1 went with its folder, and nothing was made again in its place.
    EXPECT_FALSE(std::filesystem::exists(RunFolder()));
    EXPECT_EQ(std::filesystem::exists(saveFolder), !saveFolderToo);
    if (!saveFolderToo) {
        EXPECT_TRUE(std::filesystem::is_empty(saveFolder));
    }
}

INSTANTIATE_TEST_SUITE_P(Picture2, RemovedFolderTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "SaveFolderRemoved" : "RunFolderRemoved");
                         });

}  // namespace
}  // namespace fotomanta::test
