/*
 * Runs OpenFolder with a small shell script in place of a file manager and checks which argument
 * reaches it, what is returned and whether a child process stays behind. The script works in a
 * process of its own, so a test calls Open and then Recorded, which waits for the record file to
 * appear.
 */
#include "platform/OpenFolder.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/TempDir.h"

namespace fotomanta {
namespace {

// Opens with a script that writes each of its arguments on a line of its own.
class OpenFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_script = m_dir.Path() / "opener.sh";
        m_record = m_dir.Path() / "argv.txt";
        // The record is written under a .part name and renamed when complete. Recorded takes the
        // existence of argv.txt as the sign to read, so writing it directly could give a
        // half-filled record.
        std::ofstream(m_script) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > "
                                << m_record.string() << ".part\nmv " << m_record.string() << ".part "
                                << m_record.string() << "\n";
        std::filesystem::permissions(m_script, std::filesystem::perms::owner_all);
    }

    bool Open(std::u16string_view folder) { return OpenFolder(nullptr, folder, m_script.string()); }

    // What the script recorded, waiting at most five seconds for it.
    std::string Recorded() {
        // After 500 waits of 10 ms a missing record is read as "", so a script that did not run
        // fails the comparison instead of hanging the test.
        for (int i = 0; i < 500 && !std::filesystem::exists(m_record); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(m_record);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    test::TempDir m_dir;
    std::filesystem::path m_script;
    std::filesystem::path m_record;
};

TEST_F(OpenFolderTest, PassesTheFolderAsOneArgumentWithoutAShell) {
    const std::u16string folder = u"/保存 位置/$(touch x); a\"b";
    EXPECT_TRUE(Open(folder));
    EXPECT_EQ(Recorded(), "[/保存 位置/$(touch x); a\"b]\n");
}

TEST_F(OpenFolderTest, FolderThatLooksLikeAnOptionStaysAFolder) {
    struct Case {
        std::u16string folder;
        std::string argument;
    };
    // A leading dash gets "./" in front, so "-保存" arrives as "./-保存"; "a-b" and "./-x" do not
    // begin with one and pass unchanged.
    const Case cases[] = {
        {u"-保存", "[./-保存]\n"}, {u"--help", "[./--help]\n"}, {u"-", "[./-]\n"},
        {u"a-b", "[a-b]\n"},       {u"./-x", "[./-x]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // Without this, Recorded would return the previous case's argument at once.
        std::filesystem::remove(m_record);
        EXPECT_TRUE(Open(c.folder));
        EXPECT_EQ(Recorded(), c.argument);
    }
}

TEST_F(OpenFolderTest, EmptyFolderIsAnEmptyArgument) {
    EXPECT_TRUE(Open(u""));
    EXPECT_EQ(Recorded(), "[]\n");
}

TEST_F(OpenFolderTest, LeavesNoChildBehind) {
    EXPECT_TRUE(Open(u"/tmp"));
    Recorded();
    errno = 0;
    // With WNOHANG, a child still running would give 0 and an unreaped one its pid; -1 with ECHILD
    // means that there is no child at all.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(OpenFolderTest, ProgramThatCannotStartIsReportedAndLeavesNoChild) {
    for (const std::string program : {"/nonexistent/opener", "fotomanta-no-such-opener", ""}) {
        SCOPED_TRACE(program);
        EXPECT_FALSE(OpenFolder(nullptr, u"/tmp", program));
        errno = 0;
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }
    const std::filesystem::path notExecutable = m_dir.Path() / "plain.txt";
    // A file made by a stream has no execute permission, so this program exists but cannot be
    // started.
    std::ofstream(notExecutable) << "not a program\n";
    EXPECT_FALSE(OpenFolder(nullptr, u"/tmp", notExecutable.string()));
}

}  // namespace
}  // namespace fotomanta
