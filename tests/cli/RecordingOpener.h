#pragma once

#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace fotomanta::test {

// A file manager stand-in for fotomanta-cli: a script that records the arguments it was started
// with, one "[ARGUMENT]" a line, in a file that appears whole.
class RecordingOpener {
public:
    RecordingOpener();

    // The environment entry that makes fotomanta-cli start this opener.
    std::string Environment() const;
    // What the opener recorded, waiting at most five seconds for it; "" when it was not started.
    std::string Opened() const;

private:
    TempDir m_tools;
    std::filesystem::path m_script;
    std::filesystem::path m_record;
};

}  // namespace fotomanta::test
