#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "support/FolderFiles.h"
#include "support/LoopbackNginx.h"
#include "support/NginxTlsTest.h"
#include "support/TempDir.h"

namespace fotomanta::test {

// fotomanta-cli --gallery against the nginx that a test's SetUp starts, trusting the suite's
// authority (--cacert), with a save folder and a folder for the saved pages it is given.
class TlsCliTest : public NginxTlsTest {
protected:
    ProgramResult Cli(std::vector<std::string> arguments, const ProgramSetup& setup = {}) const {
        arguments.insert(arguments.begin(),
                         {FOTOMANTA_CLI, "--gallery", "--cacert", Authority().AuthorityFile().string()});
        return RunProgram(arguments, setup);
    }
    std::filesystem::path Root() const { return m_nginx->Root(); }
    std::filesystem::path OnlyRunFolder() const { return OnlyEntryIn(save.Path()); }
    // Writes `page` as the saved page item.html; gives its path.
    std::string SavedPageFile(const std::string& page) {
        const std::filesystem::path path = m_files.Path() / "item.html";
        WriteFile(path, page);
        return path.string();
    }

    std::unique_ptr<LoopbackNginx> m_nginx;
    std::vector<std::string> m_pictures;
    TempDir save;

private:
    TempDir m_files;
};

}  // namespace fotomanta::test
