#include "RecordingOpener.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "support/FolderFiles.h"

namespace fotomanta::test {

RecordingOpener::RecordingOpener()
    : m_script(m_tools.Path() / "opener.sh"), m_record(m_tools.Path() / "argv.txt") {
    std::ofstream(m_script) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > " << m_record
                            << ".part\nmv " << m_record << ".part " << m_record << "\n";
    std::filesystem::permissions(m_script, std::filesystem::perms::owner_all);
}

std::string RecordingOpener::Environment() const {
    return "FOTOMANTA_OPENER=" + m_script.string();
}

std::string RecordingOpener::Opened() const {
    for (int i = 0; i < 500 && !std::filesystem::exists(m_record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ReadFile(m_record);
}

}  // namespace fotomanta::test
