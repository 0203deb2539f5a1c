#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "PrivateTmpfs.h"
#include "ShopSteps.h"
#include "support/FakeWindow.h"
#include "support/FolderFiles.h"
#include "support/RunSite.h"
#include "support/TempDir.h"
#include "web/HttpClient.h"

namespace fotomanta::test {

// One download run with a real client against a scripted shop on 127.0.0.1, saving into a real
// folder; the shop starts in SetUp, after PrepareSaveFolder.
class FaultRunTest : public ::testing::Test {
protected:
    // The question that only a completed run asks.
    inline static const std::string kCompletionBox =
        "MessageBox 确认|图片下载完毕，是否打开|" + std::to_string(kMbQuestion);

    void SetUp() override;
    // Runs before the shop's thread starts; may mount over the save folder.
    virtual void PrepareSaveFolder() {}
    // Mounts a private tmpfs of `bytes` over the save folder, or skips the test where the
    // system does not allow it.
    void MountTmpfs(std::size_t bytes, bool readOnly);

    // Serves the item page listing pictures /1.jpg to /count.jpg, then meets the picture requests
    // in order with `pictures`.
    void Serve(int count, std::vector<Step> pictures);
    // Runs once at 09:05:07: the message of the failure that ends the run, "" when it completes.
    std::string RunAndTakeFailure();
    // The folder of a run at 09:05:07.
    std::filesystem::path RunFolder() const;
    // Whether the completion question was asked.
    bool Asked() const;
    // How many picture requests reached the shop.
    std::size_t PictureRequests() const;

    TempDir dir;
    std::filesystem::path saveFolder;
    std::optional<PrivateTmpfs> tmpfs;
    std::optional<RunSite> site;
    HttpClient http;
    FakeWindow window{http};
};

}  // namespace fotomanta::test
