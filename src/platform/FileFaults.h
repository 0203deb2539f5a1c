#pragma once

#include <cstdint>

namespace fotomanta {

// Faults the file layer raises in place of the system's answer; for tests only. Ordinals count
// calls from the moment the faults are installed, starting at 1; 0 means never.
struct FileFaults {
    int directoryErrno = 0;       // every CreateDirectory fails with this errno
    int createAt = 0;             // this SaveToFile call fails to create its file ...
    int createErrno = 0;          // ... with this errno
    int shortWriteAt = 0;         // this SaveToFile call writes at most writeLimit bytes, as on a
    std::int64_t writeLimit = 0;  // disk that fills up on the way
};

// Installs faults for as long as it lives; the file layer behaves normally again afterwards.
class FileFaultScope {
public:
    explicit FileFaultScope(const FileFaults& faults);
    ~FileFaultScope();
    FileFaultScope(const FileFaultScope&) = delete;
    FileFaultScope& operator=(const FileFaultScope&) = delete;
};

// The faults in force, or nullptr; read by the file layer.
const FileFaults* ActiveFileFaults() noexcept;
// Counts one SaveToFile call and gives its ordinal (0 when no faults are installed).
int NextSaveOrdinal() noexcept;

}  // namespace fotomanta
