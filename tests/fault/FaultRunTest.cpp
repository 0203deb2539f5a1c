#include "FaultRunTest.h"

#include <algorithm>

#include "common/Error.h"
#include "common/Utf.h"
#include "run/Button1Click.h"

namespace fotomanta::test {

void FaultRunTest::SetUp() {
    saveFolder = dir.Path() / "save";
    std::filesystem::create_directory(saveFolder);
    PrepareSaveFolder();
    site.emplace();
    window.address = Utf8ToUtf16(site->ItemPage());
    window.saveFolder = Utf8ToUtf16(saveFolder.string());
}

void FaultRunTest::MountTmpfs(std::size_t bytes, bool readOnly) {
    tmpfs.emplace(saveFolder, bytes, readOnly);
    if (!tmpfs->Mounted())
        GTEST_SKIP() << "no private tmpfs here (" << tmpfs->Refusal()
                     << "); the file-layer variant covers it";
}

void FaultRunTest::Serve(int count, std::vector<Step> pictures) {
    const std::string page = ItemPageWith(site->PictureLinks(count), site->Picture("/decoy.jpg"));
    pictures.insert(pictures.begin(),
                    Send("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                         std::to_string(page.size()) + "\r\n\r\n" + page));
    site->Perform(std::move(pictures));
}

std::string FaultRunTest::RunAndTakeFailure() {
    RunOptions options;
    options.localTime = [] { return TimeOfDay{9, 5, 7}; };
    try {
        Button1Click(window, options);
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

std::filesystem::path FaultRunTest::RunFolder() const {
    return saveFolder / "主图09-05-07";
}

bool FaultRunTest::Asked() const {
    return std::find(window.log.begin(), window.log.end(), kCompletionBox) != window.log.end();
}

std::size_t FaultRunTest::PictureRequests() const {
    const std::size_t all = site->Requests().size();
    return all == 0 ? 0 : all - 1;
}

}  // namespace fotomanta::test
