#include "cli/Interruption.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "cli/Interrupted.h"
#include "cli/TerminalWindow.h"
#include "common/Utf.h"
#include "run/Button1Click.h"
#include "support/FolderFiles.h"
#include "support/RunSite.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

// Each case ends its process, so each runs in a child of its own.
class InterruptionTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(InterruptionTest, SignalOutsideASaveEndsAtOnceWithTheLastLine) {
    const std::pair<int, int> cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& [signal, status] : cases) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                Interruption interruption;
                interruption.SetLine("first line\n");
                interruption.SetLine("fotomanta-cli: interrupted; 2 of 5 pictures saved in F\n");
                ::raise(signal);
                ::_exit(0);
            },
            ::testing::ExitedWithCode(status), "^fotomanta-cli: interrupted; 2 of 5 pictures saved in F\n$");
    }
}

TEST_F(InterruptionTest, SignalDuringASaveWaitsForIt) {
    EXPECT_EXIT(
        {
            Interruption interruption;
            interruption.SetLine("ended outside the save\n");
            interruption.BeginSave("ended during the save\n");
            ::raise(SIGINT);
            // Still here: the file would be written now.
            const int first = interruption.EndSave();
            const int second = interruption.EndSave();
            ::_exit(first == SIGINT && second == 0 ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "^$");
}

TEST_F(InterruptionTest, SecondSignalDuringASaveEndsAtOnce) {
    EXPECT_EXIT(
        {
            Interruption interruption;
            interruption.SetLine("ended outside the save\n");
            interruption.BeginSave("ended during the save\n");
            ::raise(SIGINT);
            ::raise(SIGINT);
            ::_exit(0);
        },
        ::testing::ExitedWithCode(130), "^ended during the save\n$");
}

TEST_F(InterruptionTest, EarlierHandlersComeBack) {
    struct sigaction before {};
    ::sigaction(SIGINT, nullptr, &before);
    {
        Interruption interruption;
        struct sigaction during {};
        ::sigaction(SIGINT, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    ::sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// Passes every call on to the window and raises SIGINT once picture `at` (from 0) has arrived,
// just before its file is written.
class SignalBeforeSave : public RunObserver {
public:
    SignalBeforeSave(TerminalWindow& window, std::int32_t at) : m_window(window), m_at(at) {}
    void PageFetched(std::size_t length) override { m_window.PageFetched(length); }
    void LinksFound(std::int32_t count) override { m_window.LinksFound(count); }
    void RunFolderCreated(const std::u16string& runFolder) override { m_window.RunFolderCreated(runFolder); }
    void PictureFetched(std::int32_t index, std::size_t size) override {
        m_window.PictureFetched(index, size);
        if (index == m_at)
            ::raise(SIGINT);
    }
    void PictureSaved(std::int32_t index, const std::u16string& path, std::size_t size) override {
        m_window.PictureSaved(index, path, size);
    }

private:
    TerminalWindow& m_window;
    std::int32_t m_at;
};

// What a run of three pictures leaves when SIGINT comes as the second one is about to be saved.
std::string RunInterruptedAtTheSecondSave() {
    test::RunSite site;
    test::TempDir save;
    const std::string second(1'000'000, '2');
    site.Answer({test::Ok(test::ItemPageWith(site.PictureLinks(3), site.Picture("/decoy.jpg")), "text/html"),
                 test::Ok("one"), test::Ok(second), test::Ok("three")});
    std::ostringstream err;
    Interruption interruption;
    TerminalWindow window(Utf8ToUtf16(site.ItemPage()), Utf8ToUtf16(save.Path().string()), {}, err,
                          &interruption);
    SignalBeforeSave observer(window, 1);
    RunOptions options;
    options.observer = &observer;
    std::string verdict;
    try {
        Button1Click(window, options);
        verdict = "not interrupted";
    } catch (const Interrupted& interrupted) {
        verdict = "interrupted by " + std::to_string(interrupted.Signal());
    }
    std::vector<std::filesystem::path> folders(std::filesystem::directory_iterator(save.Path()), {});
    const test::Files files = folders.size() == 1 ? test::FilesIn(folders[0]) : test::Files{};
    const bool whole = files == test::Files{{"1.jpg", "one"}, {"2.jpg", second}};
    return verdict + (whole ? ", 1.jpg and 2.jpg whole, no 3.jpg" : ", the files are not as they should be") +
           "; " + window.SavedSummary().substr(0, 21);
}

TEST_F(InterruptionTest, SignalDuringASaveEndsTheRunAfterTheFileIsWhole) {
    EXPECT_EXIT(
        {
            const std::string verdict = RunInterruptedAtTheSecondSave();
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, verdict.data(), verdict.size());
            ::_exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^interrupted by 2, 1.jpg and 2.jpg whole, no 3.jpg; 2 of 3 pictures saved$");
}

}  // namespace
}  // namespace fotomanta
