#pragma once

#include <set>
#include <string>
#include <string_view>

namespace fotomanta {

// Hands out the names of one folder, each once: a second "红色" becomes "红色 (2)", a third
// "红色 (3)". Names are compared without regard to case, as the disks of Windows and USB sticks
// compare them.
class UniqueNames {
public:
    // Keeps `stem` for a file whose extension its bytes decide: neither "1" nor "1.jpg", "1.PNG",
    // … is handed out from now on.
    void KeepForFile(std::u16string_view stem);
    // `name`, or `name (N)` with the smallest N from 2 that no name handed out or kept so far takes.
    std::u16string Take(std::u16string_view name);

private:
    bool IsTaken(const std::u16string& lowerName) const;

    std::set<std::u16string> m_taken;      // in lower case
    std::set<std::u16string> m_fileStems;  // in lower case
};

}  // namespace fotomanta
